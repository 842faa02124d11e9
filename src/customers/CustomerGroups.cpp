/*
 * Reads and changes the customer group tree in cust_group. children() and group() answer groups
 * with a flag saying whether each has sub-groups. create(), rename(), remove() and moveCustomers()
 * each run in one transaction. create() takes its id from TableIds::next, while the other three
 * first claim TableIds' write lock. fail() is const so that the read-only queries can also record
 * lastError.
 */
#include "CustomerGroups.h"

#include "CustomerIds.h"
#include "TableIds.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

CustomerGroups::CustomerGroups(const QSqlDatabase& db)
    : m_db(db)
{}

bool CustomerGroups::fail(const QString& error) const
{
    m_lastError = error;
    return false;
}

std::optional<QList<CustomerGroup>> CustomerGroups::children(int parentId) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
            "select g.group_id, g.group_name, g.parent_group, exists(select 1 from cust_group c "
            "where c.parent_group = g.group_id) from cust_group g where g.parent_group = ?"));
    q.addBindValue(parentId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    QList<CustomerGroup> groups;
    while (q.next())
        groups.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toBool()});
    return groups;
}

std::optional<CustomerGroup> CustomerGroups::group(int groupId) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select group_name, parent_group, exists(select 1 from cust_group c where "
                             "c.parent_group = g.group_id) from cust_group g where g.group_id = ?"));
    q.addBindValue(groupId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    // An unknown id answers nullopt without setting lastError, unlike a failed query.
    if (!q.next())
        return std::nullopt;
    return CustomerGroup{groupId, q.value(0).toString(), q.value(1).toInt(), q.value(2).toBool()};
}

std::optional<int> CustomerGroups::create(const QString& name, int parentId)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        fail(QStringLiteral("分组名不能为空"));
        return std::nullopt;
    }
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(transaction.error());
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    // TableIds::next writes its error straight into m_lastError, so no fail() call follows here.
    const std::optional<int> id = TableIds::next(q, TableIds::Table::Groups, &m_lastError);
    if (!id)
        return std::nullopt;
    q.prepare(QStringLiteral("insert into cust_group(group_id, group_name, parent_group) values(?, ?, ?)"));
    q.addBindValue(*id);
    q.addBindValue(trimmed);
    q.addBindValue(parentId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    if (!transaction.commit()) {
        fail(transaction.error());
        return std::nullopt;
    }
    return id;
}

bool CustomerGroups::rename(int groupId, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return fail(QStringLiteral("分组名不能为空"));
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    if (!TableIds::claimWriteLock(q, &m_lastError))
        return false;
    q.prepare(QStringLiteral("update cust_group set group_name = ? where group_id = ?"));
    q.addBindValue(trimmed);
    q.addBindValue(groupId);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    if (!transaction.commit())
        return fail(transaction.error());
    return true;
}

CustomerGroups::Removal CustomerGroups::remove(int groupId)
{
    // The default group is refused before any transaction opens, because customers of removed
    // groups are moved into it.
    if (groupId == CustomerIds::defaultGroup)
        return Removal::DefaultGroup;
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(transaction.error());
        return Removal::Failed;
    }
    QSqlQuery q(m_db);
    if (!TableIds::claimWriteLock(q, &m_lastError))
        return Removal::Failed;
    // Asked inside the transaction, so a sub-group another process adds meanwhile is seen.
    q.prepare(QStringLiteral("select exists(select 1 from cust_group where parent_group = ?)"));
    q.addBindValue(groupId);
    if (!q.exec() || !q.next()) {
        fail(Database::describe(q.lastError()));
        return Removal::Failed;
    }
    // A group with sub-groups is reported before anything has been changed.
    if (q.value(0).toBool())
        return Removal::HasSubgroups;
    // Customers move to the default group before the group row is deleted, so none of them is left
    // pointing at a deleted group.
    q.prepare(QStringLiteral("update cust_info set group_id = ? where group_id = ?"));
    q.addBindValue(CustomerIds::defaultGroup);
    q.addBindValue(groupId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return Removal::Failed;
    }
    q.prepare(QStringLiteral("delete from cust_group where group_id = ?"));
    q.addBindValue(groupId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return Removal::Failed;
    }
    if (!transaction.commit()) {
        fail(transaction.error());
        return Removal::Failed;
    }
    return Removal::Removed;
}

bool CustomerGroups::moveCustomers(const QList<int>& customerIds, int groupId)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    if (!TableIds::claimWriteLock(q, &m_lastError))
        return false;
    q.prepare(QStringLiteral("update cust_info set group_id = ? where cust_id = ?"));
    // One prepared statement is rebound for each customer. The first failed update ends the call
    // before the commit, and an empty list commits with nothing changed.
    for (const int customerId : customerIds) {
        q.addBindValue(groupId);
        q.addBindValue(customerId);
        if (!q.exec())
            return fail(Database::describe(q.lastError()));
    }
    if (!transaction.commit())
        return fail(transaction.error());
    return true;
}
