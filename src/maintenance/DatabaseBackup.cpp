/*
 * Works out where a database backup goes and writes it. The backup folder comes from the settings
 * and the file name from the day. copy() writes SQLite's online backup of the source into
 * targetPath plus ".part", switches that file's journal to delete mode, and renames it over the
 * target only after all of that succeeded. Every failure path after the first check removes the
 * side file together with its journal, WAL and shared-memory companions, so an existing target
 * keeps its content.
 */
#include "DatabaseBackup.h"

#include "SqliteFile.h"
#include "core/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

QString DatabaseBackup::defaultFolder(const AppConfig& config)
{
    const QString folder = config.backupFolder().trimmed();
    if (QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder);
    // The relative folder is appended with no separator added; cleanPath only normalises the
    // joined text.
    return QDir::cleanPath(config.applicationDirectory() + folder);
}

QString DatabaseBackup::proposedFilePath(const QString& folder, const QDate& today)
{
    return folder + QStringLiteral("/calllog_") + today.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".db");
}

QString DatabaseBackup::copy(const QString& sourcePath, const QString& targetPath, int busyTimeoutMs)
{
    const QFileInfo source(sourcePath);
    if (!source.isFile())
        return QStringLiteral("数据库文件不存在：%1").arg(sourcePath);
    // canonicalFilePath is empty for a target that does not exist yet, so this only matches an
    // existing target that resolves to the same file, links included.
    if (source.canonicalFilePath() == QFileInfo(targetPath).canonicalFilePath())
        return QStringLiteral("备份文件不能是数据库文件本身");

    // The side file is a database of its own until it takes the target's name.
    const QString part = targetPath + QStringLiteral(".part");
    const auto removePart = [&part] {
        for (const QString& suffix :
             {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(part + suffix);
    };
    // Leftovers of an earlier failed attempt are cleared first, so Create starts from an empty
    // file rather than an old partial one.
    removePart();
    QString error;
    {
        SqliteFile from(sourcePath, SqliteFile::Mode::ReadWrite, busyTimeoutMs);
        if (!from.isOpen())
            return from.error();
        SqliteFile to(part, SqliteFile::Mode::Create, busyTimeoutMs);
        if (!to.isOpen()) {
            removePart();
            return to.error();
        }
        // A backup is one self-contained file: no write-ahead log beside it.
        if (!SqliteFile::backup(from, to, &error) || !to.exec("pragma journal_mode=delete")) {
            if (error.isEmpty())
                error = to.error();
        }
    }
    if (!error.isEmpty()) {
        removePart();
        return error;
    }
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The side file takes the target's name only here, after the copy and the journal switch both
    // succeeded.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        removePart();
        return QStringLiteral("无法写入 %1（%2）").arg(targetPath, why);
    }
    return {};
}
