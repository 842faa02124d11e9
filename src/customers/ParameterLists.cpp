/*
 * Reads and edits the seven lookup lists kept as rows of sys_params, where each list is identified
 * by its position in listNames(), stored as param_type_id. Every write runs in its own
 * Transaction. add() runs its insert directly so it can read the new row's id before commit, while
 * update() and remove() go through exec(). Any failure stores its text in m_lastError through
 * fail() and answers nullopt or false.
 */
#include "ParameterLists.h"

#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

ParameterLists::ParameterLists(const QSqlDatabase& db)
    : m_db(db)
{}

QStringList ParameterLists::listNames()
{
    // The order is the contract: position 0 to 6 is the param_type_id written and queried, so
    // reordering or inserting a name would move existing rows into another list.
    return {QStringLiteral("来往类型"), QStringLiteral("付款方式"),     QStringLiteral("部门"),
            QStringLiteral("客户级别"), QStringLiteral("电话号码属性"), QStringLiteral("货运公司"),
            QStringLiteral("订单状态")};
}

std::optional<QList<ParameterEntry>> ParameterLists::entries(int listType)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select param_id, param_value, remark from sys_params where param_type_id=:type "
                             "order by param_id"));
    q.bindValue(QStringLiteral(":type"), listType);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    QList<ParameterEntry> list;
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return list;
}

std::optional<int> ParameterLists::add(int listType, const QString& value, const QString& remark)
{
    const QStringList names = listNames();
    // A type outside the seven lists is rejected before any transaction opens, because
    // names[listType] below would be out of range; for example, listType 7 fails here.
    if (listType < 0 || listType >= names.size()) {
        fail(QStringLiteral("没有这个参数类型"));
        return std::nullopt;
    }
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(transaction.error());
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("insert into sys_params(param_type_id, param_name, param_value, remark) "
                             "values(:type, :name, :value, :remark)"));
    q.bindValue(QStringLiteral(":type"), listType);
    q.bindValue(QStringLiteral(":name"), names[listType]);
    q.bindValue(QStringLiteral(":value"), value);
    q.bindValue(QStringLiteral(":remark"), remark);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    // This is the key sys_params generated for the inserted row. It is taken from the query before
    // commit so it can be answered to the caller.
    const int id = q.lastInsertId().toInt();
    if (!transaction.commit()) {
        fail(transaction.error());
        return std::nullopt;
    }
    return id;
}

bool ParameterLists::update(const ParameterEntry& entry)
{
    return exec(QStringLiteral("update sys_params set param_value=:value, remark=:remark where param_id=:id"),
                {{QStringLiteral(":value"), entry.value},
                 {QStringLiteral(":remark"), entry.remark},
                 {QStringLiteral(":id"), entry.paramId}});
}

bool ParameterLists::remove(int paramId)
{
    return exec(QStringLiteral("delete from sys_params where param_id=:id"),
                {{QStringLiteral(":id"), paramId}});
}

// This is the shared write path for update() and remove(): one transaction, the statement with
// every map entry bound by placeholder name, then commit.
bool ParameterLists::exec(const QString& sql, const QVariantMap& values)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    // A failed commit records the transaction's error through fail(), whose false becomes the
    // result.
    return transaction.commit() || fail(transaction.error());
}

bool ParameterLists::fail(const QString& error)
{
    m_lastError = error;
    return false;
}
