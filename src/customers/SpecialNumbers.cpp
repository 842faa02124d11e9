/*
 * Replaces one customer's entries in a special number list with the customer's current numbers,
 * using a delete followed by an insert-select inside one write transaction. The enum value of List
 * is the stored spec_phone type.
 */
#include "SpecialNumbers.h"

#include "TableIds.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

SpecialNumbers::SpecialNumbers(const QSqlDatabase& db)
    : m_db(db)
{}

QString SpecialNumbers::question(List list)
{
    return list == List::DoNotRecord ? QStringLiteral("该客户的所有号码都不录音??")
                                     : QStringLiteral("拒接该客户的所有号码??");
}

bool SpecialNumbers::addCustomer(int customerId, List list)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_lastError = transaction.error();
        return false;
    }
    QSqlQuery q(m_db);
    const int type = static_cast<int>(list);
    if (!TableIds::claimWriteLock(q, &m_lastError))
        return false;
    // Deleting first makes adding the same customer again replace its entries instead of
    // duplicating them.
    q.prepare(QStringLiteral("delete from spec_phone where cust_id = ? and type = ?"));
    q.addBindValue(customerId);
    q.addBindValue(type);
    bool ok = q.exec();
    if (ok) {
        // distinct collapses repeated numbers, and the join with cust_info supplies the name; a
        // customer missing from cust_info gets no rows.
        q.prepare(
                QStringLiteral("insert into spec_phone(tel, cust_id, cust_name, type) select distinct a.Tel, "
                               "b.cust_id, b.cust_name, ? from cust_phone a, cust_info b where a.cust_id = "
                               "b.cust_id and a.cust_id = ?"));
        q.addBindValue(type);
        q.addBindValue(customerId);
        ok = q.exec();
    }
    // Whichever statement failed left its error on q, which is read here.
    if (!ok) {
        m_lastError = Database::describe(m_db, q.lastError());
        return false;
    }
    if (!transaction.commit()) {
        m_lastError = transaction.error();
        return false;
    }
    return true;
}
