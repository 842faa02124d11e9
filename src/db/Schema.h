#pragma once

#include <QSqlDatabase>
#include <QString>

// The tables, columns and indexes of the program's database. Every text, memo and
// date column is TEXT (dates as "yyyy-MM-dd HH:mm:ss"), every id the database hands
// out is INTEGER PRIMARY KEY AUTOINCREMENT, and the ids the program hands out itself
// (max + 1) are plain INTEGER PRIMARY KEY.
//
// create() builds the complete current layout, including SmsRecordTable.smsIndex,
// vis_cust and ip_task; both upgrades accept a file that already has them, so they
// run on a new file exactly as on an older one.
class Schema
{
public:
    // Creates every table and index that does not exist yet. Runs inside the caller's
    // transaction when there is one.
    static bool create(const QSqlDatabase& db, QString* error);

    // "create table NAME(...)" for one of the program's tables (no "if not exists"),
    // under asName when given; empty for a table the program does not know.
    static QString tableDefinition(const QString& table, const QString& asName = {});
    // Whether a table (not a view) of that name exists; names compare case-insensitively.
    static bool tableExists(const QSqlDatabase& db, const QString& table);
    // Creates the indexes the program keeps on one table, when missing.
    static bool createIndexes(const QSqlDatabase& db, const QString& table, QString* error);
};
