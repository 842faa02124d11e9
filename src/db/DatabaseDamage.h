#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

// The database files this process has found damaged. Once a file is known to be
// damaged nothing is written into it any more: every connection opened through
// Database refuses to commit, Transaction refuses to begin, and the user is pointed
// to a backup. Writing on would spread the damage over pages that are still sound.
class DatabaseDamage
{
public:
    static QString message()
    {
        return QStringLiteral("数据库文件已损坏，程序已停止写入。请从备份恢复数据（系统→备份/恢复）。");
    }

    static bool isDamaged(const QString& filePath);
    static bool isDamaged(const QSqlDatabase& db) { return isDamaged(db.databaseName()); }

    // Records the file as damaged; the listener hears of it the first time.
    static void markDamaged(const QString& filePath);
    // Records the connection's file as damaged when the error is SQLite's verdict of a
    // damaged or foreign file. Returns whether the file is now known to be damaged.
    static bool noteError(const QSqlDatabase& db, const QSqlError& error);
    // Forgets the verdict, once the file has been replaced by a sound one.
    static void clear(const QString& filePath);

    // Called (on the thread that found it) when a file is first found damaged; an empty
    // function removes the listener.
    static void setListener(std::function<void(const QString& filePath)> listener);

    // How many times SQLite has reported a damaged file on the calling thread. A
    // connection is used on one thread only, so a change between two readings of the
    // same thread belongs to the statements that ran there in between.
    static quint64 reportsOnThisThread();
    // Forgets what SQLite reported on this thread after the given reading: a file being
    // opened, and refused if need be, must not count against the files in use.
    static void discardReportsSince(quint64 count);

    // Makes the connection refuse every commit once its file is known to be damaged,
    // whoever writes and however (a Transaction or plain statements), and record its
    // file as damaged when SQLite reports damage during one of its transactions.
    static bool guard(const QSqlDatabase& db);
};
