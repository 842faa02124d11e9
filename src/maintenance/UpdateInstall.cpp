/*
 * Swaps executables with two renames: the running file moves aside to its name plus old, then the
 * download takes its name. If the second rename fails, the first is undone. Every failure path
 * deletes the download and, when error is given, fills in the reason.
 */
#include "UpdateInstall.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// rename(2) rather than QFile::rename, which falls back to a copy across file systems
// and would leave a half-written executable if that copy failed.
bool renameFile(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("无法将 %1 改名为 %2（%3）")
                         .arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace

bool UpdateInstall::canReplace(const QString& executablePath)
{
    const QFileInfo executable(executablePath);
    // Renames need write access to the folder rather than to the file, so the folder is the one
    // checked.
    return executable.isFile() && QFileInfo(executable.absolutePath()).isWritable();
}

QString UpdateInstall::previousPath(const QString& executablePath)
{
    // Example: /opt/app/crm gives /opt/app/crmold.
    return executablePath + QStringLiteral("old");
}

bool UpdateInstall::swap(const QString& executablePath, const QString& downloadedPath, QString* error)
{
    const QString previous = previousPath(executablePath);
    const auto giveUp = [&] {
        QFile::remove(downloadedPath);
        return false;
    };
    if (!QFile::exists(downloadedPath)) {
        if (error)
            *error = QStringLiteral("找不到下载的文件：%1").arg(downloadedPath);
        return giveUp();
    }
    // A leftover from an earlier swap is removed so the first rename has a free target.
    QFile::remove(previous);
    // The new file gets the running file's permissions plus owner read, write and execute, so it
    // can be started and later replaced again.
    const QFileDevice::Permissions runnable = QFile::permissions(executablePath) | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeUser;
    if (!QFile::setPermissions(downloadedPath, runnable)) {
        if (error)
            *error = QStringLiteral("无法设置文件权限：%1").arg(downloadedPath);
        return giveUp();
    }
    if (!renameFile(executablePath, previous, error))
        return giveUp();
    if (!renameFile(downloadedPath, executablePath, error)) {
        // Puts the running executable back. Its own failure goes unreported, so error keeps the
        // reason of the second rename.
        renameFile(previous, executablePath, nullptr);
        return giveUp();
    }
    return true;
}
