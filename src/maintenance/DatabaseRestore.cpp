/*
 * Checks a chosen backup and writes it over the program's live database. checkBackupFile opens the
 * file read-only, runs SQLite's integrity check and looks up each required table. restore() runs
 * that check before calling stopWork, then keeps a copy of the live file through
 * DatabaseBackup::copy and copies the backup into the live file with SQLite's online backup. Every
 * failure after stopWork goes through one path that calls resumeWork, and the text shown to the
 * user comes from Result::message().
 */
#include "DatabaseRestore.h"

#include "DatabaseBackup.h"
#include "SqliteFile.h"
#include "db/ProgramDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

QString DatabaseRestore::Result::message() const
{
    switch (outcome) {
    case Outcome::Restored:
        return QStringLiteral("恢复成功,程序将关闭, 请重新运行该程序！");
    case Outcome::InvalidFile:
        return QStringLiteral("恢复失败，所选文件不是有效的备份文件！");
    case Outcome::Failed:
        break;
    }
    // Failed leaves the switch and gets the generic text, with the reason on a second line only
    // when one was given.
    return QStringLiteral("恢复失败，请重新进行恢复操作！") + (reason.isEmpty() ? QString() : u'\n' + reason);
}

QStringList DatabaseRestore::requiredTables()
{
    return {QStringLiteral("SmsRecordTable"), QStringLiteral("cust_info"), QStringLiteral("Users"),
            QStringLiteral("sys_params")};
}

QString DatabaseRestore::beforeRestorePath(const QString& homePath)
{
    return ProgramDatabase::filePath(homePath) + QStringLiteral(".before-restore");
}

QStringList DatabaseRestore::backupFiles(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    // Lists only readable regular files matching *.db, sorted by name; an empty folder text
    // returns nothing instead of listing the working directory.
    return QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Readable, QDir::Name);
}

QString DatabaseRestore::checkBackupFile(const QString& path, int busyTimeoutMs)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("文件不存在：%1").arg(path);
    SqliteFile file(path, SqliteFile::Mode::ReadOnly, busyTimeoutMs);
    if (!file.isOpen())
        return file.error();
    bool ok = false;
    // integrity_check(1) stops at the first problem, so a damaged file yields one line of text
    // instead of "ok".
    const QString integrity = file.scalar("pragma integrity_check(1)", &ok);
    if (!ok)
        return file.error();
    if (integrity != QLatin1String("ok"))
        return QStringLiteral("文件已损坏（%1）").arg(integrity);
    for (const QString& table : requiredTables()) {
        sqlite3_stmt* statement = nullptr;
        // The nocase collation counts a table whose stored name differs only in letter case as
        // present.
        sqlite3_prepare_v2(file.handle(),
                           "select 1 from sqlite_master where type='table' and name=?1 collate nocase", -1,
                           &statement, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_finalize(statement);
        if (!found)
            return QStringLiteral("缺少数据表 %1").arg(table);
    }
    return {};
}

DatabaseRestore::Result DatabaseRestore::restore(const QString& homePath, const QString& backupPath,
                                                 const Hooks& hooks, int busyTimeoutMs)
{
    const QString live = ProgramDatabase::filePath(homePath);
    // Compared before anything changes, so picking the live file itself is refused as invalid
    // instead of failing midway.
    if (QFileInfo(backupPath).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
        return {Outcome::InvalidFile, QStringLiteral("所选文件就是正在使用的数据库")};
    const QString invalid = checkBackupFile(backupPath, busyTimeoutMs);
    if (!invalid.isEmpty())
        return {Outcome::InvalidFile, invalid};

    if (hooks.stopWork)
        hooks.stopWork();
    const auto fail = [&hooks](const QString& reason) {
        if (hooks.resumeWork)
            hooks.resumeWork();
        return Result{Outcome::Failed, reason};
    };
    // The live database is copied aside only after work has stopped, so the kept copy holds its
    // last state; if it cannot be kept, nothing is restored and work resumes.
    const QString kept = DatabaseBackup::copy(live, beforeRestorePath(homePath), busyTimeoutMs);
    if (!kept.isEmpty())
        return fail(QStringLiteral("无法保留当前数据库：") + kept);

    SqliteFile from(backupPath, SqliteFile::Mode::ReadOnly, busyTimeoutMs);
    if (!from.isOpen())
        return fail(from.error());
    SqliteFile to(live, SqliteFile::Mode::ReadWrite, busyTimeoutMs);
    if (!to.isOpen())
        return fail(to.error());
    QString error;
    if (!SqliteFile::backup(from, to, &error))
        return fail(error);
    return {Outcome::Restored, QString()};
}
