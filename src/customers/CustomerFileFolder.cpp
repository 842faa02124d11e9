/*
 * Manages the folder of stored file copies. copyIn() creates the folder and copies a source under
 * its stored name. contains() and removeIfInside() resolve a stored path against the folder before
 * anything is deleted.
 */
#include "CustomerFileFolder.h"

#include "core/ProgramHome.h"
#include "util/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CustomerFileFolder::CustomerFileFolder(const QString& folderPath)
    : m_path(QDir::cleanPath(folderPath))
{}

CustomerFileFolder CustomerFileFolder::ofProgramHome()
{
    return CustomerFileFolder(ProgramHome::filePath(relativePath()));
}

QString CustomerFileFolder::storedName(int fileId, const QString& source)
{
    // Only the file-name part of source is kept, so its directories never reach the stored name.
    return QStringLiteral("cust") + QString::number(fileId) + QFileInfo(source).fileName();
}

QString CustomerFileFolder::copyIn(const QString& source, int fileId, QString* error) const
{
    if (!QDir().mkpath(m_path)) {
        if (error)
            *error = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(m_path));
        return {};
    }
    const QString destination = QDir(m_path).filePath(storedName(fileId, source));
    if (!copyFileContents(source, destination, error))
        return {};
    return destination;
}

bool CustomerFileFolder::contains(const QString& storedPath) const
{
    const QString trimmed = storedPath.trimmed();
    if (trimmed.isEmpty())
        return false;
    // canonicalFilePath() is empty when the folder does not exist, and then no path counts as
    // inside.
    const QString folder = QFileInfo(m_path).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    const QFileInfo file(QDir(m_path).filePath(trimmed));
    if (!file.isFile())
        return false;
    const QString canonical = file.canonicalFilePath();
    // The added slash stops a sibling such as "files2" from matching "files", and stops the folder
    // itself from counting.
    return !canonical.isEmpty() && canonical.startsWith(folder + QLatin1Char('/'));
}

bool CustomerFileFolder::removeIfInside(const QString& storedPath) const
{
    if (!contains(storedPath))
        return false;
    return QFile::remove(QFileInfo(QDir(m_path).filePath(storedPath.trimmed())).canonicalFilePath());
}
