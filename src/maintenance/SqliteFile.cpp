/*
 * Wraps a bare sqlite3 connection. The constructor maps the mode to open flags and leaves the
 * handle null, with error() set, when opening fails. Each failing call stores SQLite's code and
 * message, rendered by Database::describe, in m_error. backup() copies one connection's main
 * database into another's through SQLite's online backup API.
 */
#include "SqliteFile.h"

#include "db/Database.h"

#include <QFile>
#include <sqlite3.h>

SqliteFile::SqliteFile(const QString& path, Mode mode, int busyTimeoutMs)
{
    const int flags = mode == Mode::ReadOnly    ? SQLITE_OPEN_READONLY
                      : mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE
                                                : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    // NOMUTEX opens the connection without SQLite's per-connection mutex, so each object must be
    // used from one thread at a time.
    const int rc =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        m_error = Database::describe(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here; closing
        // a null handle does nothing.
        sqlite3_close(db);
        return;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    m_db = db;
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

QString SqliteFile::describeLast()
{
    m_error = Database::describe(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    return m_error;
}

bool SqliteFile::exec(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    describeLast();
    return false;
}

QString SqliteFile::scalar(const char* sql, bool* ok)
{
    *ok = false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        describeLast();
        return {};
    }
    QString value;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        // A NULL value gives a null pointer, which becomes an empty text while ok is still set to
        // true.
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        *ok = true;
    } else if (rc != SQLITE_DONE) {
        describeLast();
    }
    sqlite3_finalize(statement);
    return value;
}

bool SqliteFile::backup(SqliteFile& source, SqliteFile& destination, QString* error)
{
    sqlite3_backup* job = sqlite3_backup_init(destination.m_db, "main", source.m_db, "main");
    if (!job) {
        *error = destination.describeLast();
        return false;
    }
    // One step: the whole copy is read in one transaction of the source, so it is one
    // consistent state, and written in one transaction of the destination.
    const int stepRc = sqlite3_backup_step(job, -1);
    const int finishRc = sqlite3_backup_finish(job);
    if (stepRc == SQLITE_DONE && finishRc == SQLITE_OK)
        return true;
    // The step's error is reported first; finish's code is used only when the step itself
    // completed.
    const int rc = stepRc != SQLITE_DONE ? stepRc : finishRc;
    *error = Database::describe(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return false;
}
