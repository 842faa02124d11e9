/*
 * Runs the picker's customer and phone queries. Each method binds its values in placeholder order,
 * and any database failure leaves its description in m_lastError (mutable, so the const methods
 * can set it) and returns nothing. mobileCondition is shared by the per-customer and the bulk
 * queries, so both count the same numbers as mobile. numbers() hands the executed query to its
 * caller rather than reading it.
 */
#include "RecipientSource.h"

#include "customers/CustomerPhone.h"
#include "db/Database.h"

#include <QSqlError>
#include <QVariant>

namespace {

// The number prefixes and shortest length that make a number of another type count as
// a mobile number.
const QString mobileCondition =
        QStringLiteral("(b.type = ? or ((b.Tel like '013%' or b.Tel like '13%' or b.Tel like '015%' "
                       "or b.Tel like '15%') and length(b.Tel) >= ?))");
// Bound as the second parameter of mobileCondition, after the mobile type.
constexpr int mobileMinimumLength = 11;

// Matches month and day only, so the year of birth plays no part.
const QString birthdayCondition = QStringLiteral("month(a.birthday) = ? and day(a.birthday) = ?");

} // namespace

RecipientSource::RecipientSource(const QSqlDatabase& db)
    : m_db(db)
{}

// The shared tail of customersOfGroup and birthdayCustomers: q must already be prepared and bound,
// with id and name as its first two columns.
std::optional<QList<RecipientSource::Customer>> RecipientSource::customers(QSqlQuery& q) const
{
    if (!q.exec()) {
        m_lastError = Database::describe(m_db, q.lastError());
        return std::nullopt;
    }
    QList<Customer> result;
    while (q.next())
        result.append({q.value(0).toInt(), q.value(1).toString()});
    return result;
}

std::optional<QList<RecipientSource::Customer>> RecipientSource::customersOfGroup(int groupId) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select cust_id, cust_name from cust_info where group_id = ?"));
    q.addBindValue(groupId);
    return customers(q);
}

std::optional<QList<RecipientSource::Customer>> RecipientSource::birthdayCustomers(const QDate& today) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select cust_id, cust_name from cust_info a where ") + birthdayCondition);
    q.addBindValue(today.month());
    q.addBindValue(today.day());
    return customers(q);
}

std::optional<QStringList> RecipientSource::mobileNumbers(int customerId) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The bindings follow the placeholders: mobile type, minimum length, then the customer id.
    q.prepare(QStringLiteral("select b.Tel from cust_phone b where ") + mobileCondition
              + QStringLiteral(" and b.cust_id = ?"));
    q.addBindValue(int(CustomerPhone::Mobile));
    q.addBindValue(mobileMinimumLength);
    q.addBindValue(customerId);
    if (!q.exec()) {
        m_lastError = Database::describe(m_db, q.lastError());
        return std::nullopt;
    }
    QStringList result;
    while (q.next())
        result.append(q.value(0).toString().trimmed());
    return result;
}

std::optional<QSqlQuery> RecipientSource::numbers(Scope scope, int groupId, const QDate& today) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // b.rowid is the third column and serves as the position RecipientBulkAdd reports.
    QString sql = QStringLiteral("select a.cust_name, b.Tel, b.rowid from cust_info a, cust_phone b "
                                 "where a.cust_id = b.cust_id and ")
                  + mobileCondition;
    // Everyone adds no condition beyond the mobile test.
    if (scope == Scope::Group)
        sql += QStringLiteral(" and a.group_id = ?");
    else if (scope == Scope::Birthday)
        sql += QStringLiteral(" and ") + birthdayCondition;
    // Ordering by rowid makes the positions rise, which the bulk reader's progress depends on.
    q.prepare(sql + QStringLiteral(" order by b.rowid"));
    q.addBindValue(int(CustomerPhone::Mobile));
    q.addBindValue(mobileMinimumLength);
    // The extra bindings follow the type and length in the same order their condition was
    // appended.
    if (scope == Scope::Group) {
        q.addBindValue(groupId);
    } else if (scope == Scope::Birthday) {
        q.addBindValue(today.month());
        q.addBindValue(today.day());
    }
    if (!q.exec()) {
        m_lastError = Database::describe(m_db, q.lastError());
        return std::nullopt;
    }
    return q;
}

std::optional<int> RecipientSource::lastPosition() const
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select max(rowid) from cust_phone"))) {
        m_lastError = Database::describe(m_db, q.lastError());
        return std::nullopt;
    }
    // An empty cust_phone gives a null max(rowid), which toInt() turns into 0.
    return q.next() ? q.value(0).toInt() : 0;
}
