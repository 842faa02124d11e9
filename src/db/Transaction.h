#pragma once

#include <QSqlDatabase>
#include <QString>

// One SQLite transaction that is rolled back unless commit() succeeds, so an early
// return can never leave half of a change behind.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not be started; error() says why.
    bool isActive() const { return m_active; }
    bool commit();
    const QString& error() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};
