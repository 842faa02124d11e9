#pragma once

#include <QSqlDatabase>
#include <QString>

// The special number lists in spec_phone: calls from the numbers of the do-not-record
// list are not recorded, calls from the reject-call list are rejected.
class SpecialNumbers
{
public:
    enum class List { DoNotRecord = 0, RejectCalls = 2 };

    explicit SpecialNumbers(const QSqlDatabase& db);

    // Puts every number of the customer on the list, replacing what the list held for
    // the customer, in one transaction; a customer added twice has each number once.
    bool addCustomer(int customerId, List list);

    // The question asked before, and the messages after.
    static QString question(List list);
    static QString addedMessage() { return QStringLiteral("成功加入"); }
    static QString failedMessage() { return QStringLiteral("加入失败，请重新加入!"); }

    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    QString m_lastError;
};
