/*
 * Applies the outcome of the search dialog. close records the focused customer even on cancel. On
 * OK it either adds the caller's number to that customer in a transaction, or reads the numbers
 * and names of the selected customers into two parallel lists.
 */
#include "CustomerPicker.h"

#include "CustomerPhone.h"
#include "TableIds.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

CustomerPicker::CustomerPicker(const QSqlDatabase& db)
    : m_db(db)
{}

bool CustomerPicker::close(std::optional<int> focused, bool accepted, const QList<int>& selected)
{
    if (focused)
        m_chosenCustomerId = *focused;
    if (!accepted)
        return true;
    QSqlQuery q(m_db);
    if (m_mode == AddNumber) {
        if (!focused)
            return true;
        const QString number = m_numberToAdd.trimmed();
        // Numbers starting with 13 or 15 are stored as mobile, any other as a fixed line.
        const bool mobile = number.startsWith(QLatin1String("13")) || number.startsWith(QLatin1String("15"));
        Transaction transaction(m_db);
        if (!transaction.isActive()) {
            m_lastError = transaction.error();
            return false;
        }
        // The write lock is claimed inside the transaction, before the insert.
        if (!TableIds::claimWriteLock(q, &m_lastError))
            return false;
        q.prepare(QStringLiteral("insert into cust_phone(Tel, type, cust_id, if_ext) values(?, ?, ?, 0)"));
        q.addBindValue(number);
        q.addBindValue(mobile ? CustomerPhone::Mobile : CustomerPhone::FixedLine);
        q.addBindValue(m_chosenCustomerId);
        if (!q.exec()) {
            m_lastError = Database::describe(m_db, q.lastError());
            return false;
        }
        if (!transaction.commit()) {
            m_lastError = transaction.error();
            return false;
        }
        return true;
    }
    // Both lists are cleared before the early return, so an OK without a selection or focus leaves
    // them empty.
    m_numbers.clear();
    m_names.clear();
    if (selected.isEmpty() || !focused)
        return true;
    // All selected ids go into one JSON array bound to a single parameter, which json_each
    // unpacks, so any number of ids needs only one placeholder.
    QJsonArray ids;
    for (const int id : selected)
        ids.append(id);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
                      "select b.Tel, a.cust_name from cust_info a, cust_phone b where a.cust_id = b.cust_id "
                      "and a.cust_id in (select value from json_each(?))")
              + (m_mode == AllNumbers ? QString() : QStringLiteral(" and b.type = 2")));
    q.addBindValue(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
    if (!q.exec()) {
        m_lastError = Database::describe(m_db, q.lastError());
        return false;
    }
    while (q.next()) {
        m_numbers.append(q.value(0).toString());
        m_names.append(q.value(1).toString());
    }
    return true;
}
