#pragma once

#include <QString>

struct sqlite3;

// A plain SQLite handle for the maintenance work, which copies whole databases and
// needs none of the program's connection set-up. Closed when it goes.
class SqliteFile
{
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    SqliteFile(const QString& path, Mode mode, int busyTimeoutMs);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    // The reason of the last failure, in the program's words.
    QString error() const { return m_error; }
    QString describeLast();
    // Runs one statement; false (error() set) when it fails.
    bool exec(const char* sql);
    // The single text of a one-value query; nullopt-like empty with error() set.
    QString scalar(const char* sql, bool* ok);

    // Online backup of source's main database into destination's, in one step.
    static bool backup(SqliteFile& source, SqliteFile& destination, QString* error);

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};
