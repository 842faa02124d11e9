/*
 * Static start-up helpers for the program home: a version file replaced in one step, the Config
 * and log folders, and the deletion of an executable an update left behind.
 */
#include "StartupFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

bool StartupFiles::writeVersionFile(const QString& homePath, const QString& fileVersion)
{
    QSaveFile file(homePath + QStringLiteral("/version.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(fileVersion.toUtf8() + '\n');
    // QSaveFile writes to a temporary file and renames it over version.txt only here; a failed
    // write leaves the old file as it was.
    return file.commit();
}

bool StartupFiles::createDirectories(const QString& homePath, QString* error)
{
    // The slash is added only when missing, so "/home/x" and "/home/x/" both give
    // "/home/x/Config/".
    const QString home = homePath.endsWith(u'/') ? homePath : homePath + u'/';
    for (const QString& name : {QStringLiteral("Config/"), QStringLiteral("log/")}) {
        const QString path = home + name;
        if (QDir(path).exists())
            continue;
        if (!QDir().mkdir(path)) {
            if (error)
                *error = QStringLiteral("无法创建") + home + name + QStringLiteral("目录");
            return false;
        }
    }
    return true;
}

void StartupFiles::removeLeftoverExecutable(const QString& executablePath)
{
    const QString leftover = executablePath + QStringLiteral("old");
    if (QFile::exists(leftover))
        QFile::remove(leftover);
}
