#include "TableIds.h"

#include "db/Database.h"

#include <QSqlError>

namespace {

struct IdColumn
{
    const char* table;
    const char* column;
};

IdColumn idColumn(TableIds::Table table)
{
    switch (table) {
    case TableIds::Table::Customers:
        return {"cust_info", "cust_id"};
    case TableIds::Table::Groups:
        return {"cust_group", "group_id"};
    case TableIds::Table::CustomerFiles:
        return {"cust_files", "file_id"};
    case TableIds::Table::BusinessRecords:
        return {"busi_info", "busi_id"};
    case TableIds::Table::ExtendedFields:
        return {"cust_ext_object", "Ext_id"};
    }
    return {"cust_info", "cust_id"};
}

} // namespace

std::optional<int> TableIds::next(QSqlQuery& query, Table table, QString* error)
{
    const IdColumn id = idColumn(table);
    const QString maximum =
            QStringLiteral("select max(%1) from %2").arg(QLatin1String(id.column), QLatin1String(id.table));
    if (!claimWriteLock(query, error))
        return std::nullopt;
    if (!query.exec(maximum) || !query.next()) {
        if (error)
            *error = Database::describe(query.lastError());
        return std::nullopt;
    }
    const int largest = query.value(0).toInt();
    return largest > 0 ? largest + 1 : 1;
}

bool TableIds::claimWriteLock(QSqlQuery& query, QString* error)
{
    // A write that changes nothing. The lock covers the whole file; it is taken on
    // cust_group because that table has no triggers: a statement that may fire the
    // search index's triggers reads the index before it asks for the lock.
    if (query.exec(QStringLiteral("delete from cust_group where 0")))
        return true;
    if (error)
        *error = Database::describe(query.lastError());
    return false;
}
