#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

struct sqlite3;

// Opens the program's SQLite database. Every connection, whatever thread owns it, is
// opened here, so each one gets the same Jet-compatible SQL functions, WAL journal,
// busy timeout and refusal to write into a file found damaged (DatabaseDamage), and
// the statements of the program run unchanged on all of them.
class Database
{
public:
    // Relative to the program home.
    static QString relativeFilePath() { return QStringLiteral("data/calllog2.db"); }

    enum class Journal {
        // Shared by the program and other processes working on the same home.
        WriteAheadLog,
        // A file built alone and moved into place afterwards: nothing of it may remain
        // in a side file once it is closed.
        Rollback,
    };

    // Looks at a file SQLite could read before anything is written to it; returns
    // why the file is refused, or an empty text.
    using Acceptance = std::function<QString(const QSqlDatabase&)>;

    // Opens the file under the given Qt connection name (one per thread). When the
    // file is missing it is created only if createIfMissing is set. On failure (accept
    // included) the connection stays registered but closed, error says why
    // (describe()), and the file is left exactly as it was.
    static QSqlDatabase open(const QString& filePath, const QString& connectionName, bool createIfMissing,
                             QString* error, Journal journal = Journal::WriteAheadLog,
                             const Acceptance& accept = {});

    // Makes cdate, now, date, year, month, day and len available on an open connection.
    static bool registerJetFunctions(const QSqlDatabase& db);

    // The text form in which dates and times are stored and compared.
    static QString dateTimeFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

    // SQLite's primary result code behind an error of a connection (0 when there is none).
    static int resultCode(const QSqlError& error);
    // What went wrong in words a user can act on: a full disk, a damaged file, a file
    // that is not a database, missing rights or a busy file are told apart, followed by
    // SQLite's own text. A full disk must never read like a damaged file, or somebody
    // deletes a sound database to make room.
    static QString describe(const QSqlError& error);
    // The same for the last error of an open connection: a write that failed for want of
    // space (SQLite reports some of them as I/O errors) counts as a full disk.
    static QString describe(const QSqlDatabase& db, const QSqlError& error);
    static QString describe(int resultCode, const QString& detail);

    // The connection's SQLite handle, or null when it is not an open SQLite connection.
    static sqlite3* sqliteHandle(const QSqlDatabase& db);
};
