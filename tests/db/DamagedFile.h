#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Overwrites the first page of one table of a closed SQLite file with garbage and
// leaves the schema page alone: SQLite still opens the file and lists its tables, and
// meets the damage only when it reads that table. False when the table was not found.
inline bool damageTable(const QString& path, const QString& table)
{
    int rootPage = 0;
    int pageSize = 0;
    const QString connection = QStringLiteral("damage-table");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("pragma page_size")) && q.next())
                pageSize = q.value(0).toInt();
            q.prepare(QStringLiteral("select rootpage from sqlite_master where type='table' and name=?"));
            q.addBindValue(table);
            if (q.exec() && q.next())
                rootPage = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (rootPage < 2 || pageSize <= 0)
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(qint64(rootPage - 1) * pageSize)
           && file.write(QByteArray(pageSize, '\x5a')) == pageSize;
}
