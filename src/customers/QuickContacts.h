#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The quick contacts (quick_list) of the SMS monitor: a customer's numbers are added
// for the logged-in user; a number that is already there, whoever added it, is not
// added again.
class QuickContacts
{
public:
    struct Addition
    {
        QString customerName;
        QStringList added;
        QStringList alreadyThere;
    };

    explicit QuickContacts(const QSqlDatabase& db);

    // Adds every number of the customer (one transaction). A customer without numbers
    // adds nothing and still succeeds.
    std::optional<Addition> addCustomer(int customerId, int userId);

    // What the windows say for a number already there, and at the end.
    static QString alreadyThereMessage() { return QStringLiteral("该客户已存在常用联系人中！"); }
    static QString addedMessage() { return QStringLiteral("添加成功！"); }

    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    QString m_lastError;
};
