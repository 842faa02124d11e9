#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Puts a backup in the place of the program's database. The chosen file is checked
// first (an SQLite database, intact, holding the program's tables); then the work on
// the database stops, the current database is kept as calllog2.db.before-restore, and
// the backup is written into the live file through SQLite in one transaction. Any
// failure leaves the live database as it was, and the work on it resumes.
class DatabaseRestore
{
public:
    enum class Outcome { Restored, InvalidFile, Failed };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        // Why, for the failures.
        QString reason;
        // What the user is told.
        QString message() const;
    };

    // What runs around the replacement: stopWork before the first change (the engine
    // stops as at exit), resumeWork only when the restore failed after stopWork.
    struct Hooks
    {
        std::function<void()> stopWork;
        std::function<void()> resumeWork;
    };

    static QStringList requiredTables();
    // Empty when the file can be restored, else why not.
    static QString checkBackupFile(const QString& path, int busyTimeoutMs = defaultBusyTimeoutMs);

    static Result restore(const QString& homePath, const QString& backupPath, const Hooks& hooks = {},
                          int busyTimeoutMs = defaultBusyTimeoutMs);

    // homePath + "/data/calllog2.db.before-restore".
    static QString beforeRestorePath(const QString& homePath);
    // The backup files of a folder ("*.db"), by name.
    static QStringList backupFiles(const QString& folder);

    static constexpr int defaultBusyTimeoutMs = 10000;
};
