#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

// Where the recipient picker finds customers and their mobile numbers. A mobile number
// is a cust_phone row of type mobile, or one that begins with 013, 13, 015 or 15 and is
// at least 11 characters long.
class RecipientSource
{
public:
    struct Customer
    {
        int id = 0;
        QString name;
    };

    // What "加入分组中所有客户" and "加入所有客户" take.
    enum class Scope {
        Group,    // the customers of one group, not those of its subgroups
        Birthday, // the customers born on today's month and day
        Everyone,
    };

    explicit RecipientSource(const QSqlDatabase& db);

    // The customers of one group (not its subgroups), in the database's order.
    std::optional<QList<Customer>> customersOfGroup(int groupId) const;
    // The customers whose birthday falls on today's month and day.
    std::optional<QList<Customer>> birthdayCustomers(const QDate& today) const;
    // The mobile numbers of one customer, trimmed.
    std::optional<QStringList> mobileNumbers(int customerId) const;

    // An executed forward-only query over (customer name, mobile number, position) for
    // the scope, in the order of the positions. A position is where the row stands among
    // all stored numbers, up to lastPosition(): how far a reader has come, known without
    // counting the rows first.
    std::optional<QSqlQuery> numbers(Scope scope, int groupId, const QDate& today) const;
    std::optional<int> lastPosition() const;

    QString lastError() const { return m_lastError; }

private:
    std::optional<QList<Customer>> customers(QSqlQuery& q) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
