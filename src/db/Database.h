#pragma once

#include <QSqlDatabase>
#include <QString>

// Opens the program's SQLite database. Every connection, whatever thread owns it, is
// opened here, so each one gets the same Jet-compatible SQL functions, WAL journal and
// busy timeout, and the statements of the program run unchanged on all of them.
class Database
{
public:
    // Relative to the program home.
    static QString relativeFilePath() { return QStringLiteral("data/calllog2.db"); }

    // Opens the file under the given Qt connection name (one per thread). When the
    // file is missing it is created only if createIfMissing is set. On failure the
    // connection stays registered but closed, error says why, and the file is left
    // exactly as it was.
    static QSqlDatabase open(const QString& filePath, const QString& connectionName, bool createIfMissing,
                             QString* error);

    // Rewrites the one Jet-only form the statements use, "select top N ...", into
    // SQLite's "... limit N". Other statements come back unchanged.
    static QString rewriteJet(const QString& sql);

    // Makes cdate, now, date, year, month, day and len available on an open connection.
    static bool registerJetFunctions(const QSqlDatabase& db);

    // The text form in which dates and times are stored and compared.
    static QString dateTimeFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }
};
