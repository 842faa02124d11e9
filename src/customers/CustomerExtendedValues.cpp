/*
 * Reads and writes one customer's values of the user-defined fields. load() runs in one
 * transaction. If the customer has no cust_ext_info row yet, it first copies one empty row per
 * cust_ext_object field with ext_filed_type 0. It then joins the values to their definitions,
 * ordered by ext_id. save() updates each listed value in one transaction and stops at the first
 * failing statement. Errors land in lastError through fail().
 */
#include "CustomerExtendedValues.h"

#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

CustomerExtendedValues::CustomerExtendedValues(const QSqlDatabase& db)
    : m_db(db)
{}

std::optional<QList<CustomerExtendedValue>> CustomerExtendedValues::load(int customerId)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(transaction.error());
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    // Only whether any row exists matters, hence the limit 1.
    q.prepare(QStringLiteral("select 1 from cust_ext_info where cust_id=:id limit 1"));
    q.bindValue(QStringLiteral(":id"), customerId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    // A customer who already has any row gets no new rows here, so a field defined later is not
    // added for them.
    if (!q.next()) {
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral(
                "insert into cust_ext_info(cust_id,ext_id,iftel,ext_name,ext_value) "
                "select :id, Ext_id, ifTel, trim(ext_name), '' from cust_ext_object where ext_filed_type=0"));
        insert.bindValue(QStringLiteral(":id"), customerId);
        if (!insert.exec()) {
            fail(Database::describe(insert.lastError()));
            return std::nullopt;
        }
    }
    // The inner join drops any value whose field definition no longer exists.
    q.prepare(QStringLiteral("select a.ext_id, a.ext_name, a.ext_value, b.VALUE_TYPE, b.colheight "
                             "from cust_ext_info a, cust_ext_object b "
                             "where a.ext_id=b.Ext_id and a.cust_id=:id order by a.ext_id"));
    q.bindValue(QStringLiteral(":id"), customerId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    QList<CustomerExtendedValue> values;
    while (q.next()) {
        CustomerExtendedValue value;
        value.extId = q.value(0).toInt();
        value.name = q.value(1).toString();
        value.value = q.value(2).toString();
        value.valueType = q.value(3).toString();
        value.rowHeight = q.value(4).toInt();
        values.append(value);
    }
    if (!transaction.commit()) {
        fail(transaction.error());
        return std::nullopt;
    }
    return values;
}

bool CustomerExtendedValues::save(int customerId, const QList<CustomerExtendedValue>& values)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("update cust_ext_info set ext_value=:value where cust_id=:id and ext_id=:ext"));
    // A list entry with no matching row updates nothing, which is not treated as an error.
    for (const CustomerExtendedValue& value : values) {
        q.bindValue(QStringLiteral(":value"), value.value);
        q.bindValue(QStringLiteral(":id"), customerId);
        q.bindValue(QStringLiteral(":ext"), value.extId);
        if (!q.exec())
            return fail(Database::describe(q.lastError()));
    }
    return transaction.commit() || fail(transaction.error());
}

bool CustomerExtendedValues::fail(const QString& error)
{
    m_lastError = error;
    return false;
}
