#pragma once

#include <QSqlQuery>
#include <QString>
#include <optional>

// The ids the program hands out itself: the largest id of the table plus one, at least
// 1, taken inside the write transaction that inserts the row, so that two writers (two
// windows, the program and velmora-cli) never hand out the same id.
class TableIds
{
public:
    enum class Table {
        Customers,       // cust_info.cust_id
        Groups,          // cust_group.group_id
        CustomerFiles,   // cust_files.file_id
        BusinessRecords, // busi_info.busi_id
        ExtendedFields,  // cust_ext_object.Ext_id
    };

    // The next id of table. query must belong to the connection of an open
    // transaction; call this before the transaction reads anything else, because it
    // first takes the database's write lock, so no other writer can insert between the
    // look-up and the caller's insert. Empty on failure (error says why).
    static std::optional<int> next(QSqlQuery& query, Table table, QString* error = nullptr);

    // Makes the caller's deferred transaction the database's writer now, waiting for
    // another writer to finish. A write transaction that reads before its first write
    // cannot wait when another process wrote meanwhile: it fails as busy. Call it first.
    static bool claimWriteLock(QSqlQuery& query, QString* error = nullptr);
};
