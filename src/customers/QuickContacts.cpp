/*
 * Copies each number of one customer into quick_list in one write transaction and reports which
 * numbers were added and which were already there. The write lock is claimed before any read; then
 * the customer's name and numbers are read, and each number is checked against quick_list before
 * it is inserted. Any failure answers nullopt with m_lastError set.
 */
#include "QuickContacts.h"

#include "TableIds.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

QuickContacts::QuickContacts(const QSqlDatabase& db)
    : m_db(db)
{}

std::optional<QuickContacts::Addition> QuickContacts::addCustomer(int customerId, int userId)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_lastError = transaction.error();
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    // This is the shared error path for the statement steps; it reads the error from the query
    // that just failed.
    const auto failed = [this, &q]() -> std::optional<Addition> {
        m_lastError = Database::describe(m_db, q.lastError());
        return std::nullopt;
    };
    // Taking the write lock first keeps two adders from both seeing a number as new.
    if (!TableIds::claimWriteLock(q, &m_lastError))
        return std::nullopt;
    Addition addition;
    q.prepare(QStringLiteral("select cust_name from cust_info where cust_id = ?"));
    q.addBindValue(customerId);
    if (!q.exec())
        return failed();
    // A missing customer leaves the name empty, and any numbers it has are still added.
    if (q.next())
        addition.customerName = q.value(0).toString();

    q.prepare(QStringLiteral("select Tel, type from cust_phone where cust_id = ?"));
    q.addBindValue(customerId);
    if (!q.exec())
        return failed();
    // The numbers are collected first because q is reused for each check and insert below, which
    // would discard this result set.
    QList<std::pair<QString, QVariant>> numbers;
    while (q.next())
        numbers.append({q.value(0).toString(), q.value(1)});

    for (const auto& [tel, type] : std::as_const(numbers)) {
        q.prepare(QStringLiteral("select 1 from quick_list where tel = ?"));
        q.addBindValue(tel);
        if (!q.exec())
            return failed();
        // This run's own additions are checked too, so a number listed twice for the customer is
        // inserted once and then reported as already there.
        if (q.next() || addition.added.contains(tel)) {
            addition.alreadyThere.append(tel);
            continue;
        }
        q.prepare(QStringLiteral("insert into quick_list(cust_id, cust_name, tel, tel_type, user_id) "
                                 "values(?, ?, ?, ?, ?)"));
        q.addBindValue(customerId);
        q.addBindValue(addition.customerName);
        q.addBindValue(tel);
        q.addBindValue(type);
        q.addBindValue(userId);
        if (!q.exec())
            return failed();
        addition.added.append(tel);
    }
    if (!transaction.commit()) {
        m_lastError = transaction.error();
        return std::nullopt;
    }
    return addition;
}
