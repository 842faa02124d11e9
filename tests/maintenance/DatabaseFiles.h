#pragma once

#include <QString>
#include <QStringList>

// Program databases as the tests need them, written and read through SQLite only.
namespace DatabaseFiles {

// A database in the delivered state (as an older installation left it: no upgrades),
// holding one SMS whose text is marker, and, when given, the administrator's password
// in plain text. pageSize 0 keeps SQLite's default.
void create(const QString& path, const QString& marker, const QString& adminPassword = {}, int pageSize = 0);
// The program home's database made by the program itself (write-ahead log) with marker.
void createLive(const QString& homePath, const QString& marker);
// The SMS texts of the database, in order; {"<unreadable>"} when it cannot be read.
QStringList markers(const QString& path);
// Adds count SMS in one transaction.
void addRows(const QString& path, int count);

} // namespace DatabaseFiles
