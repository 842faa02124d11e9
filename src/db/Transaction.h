#pragma once

#include <QSqlDatabase>
#include <QString>

// One SQLite transaction that is rolled back unless commit() succeeds, so an early
// return can never leave half of a change behind.
//
// It is also where the program stops writing into a damaged file: a transaction on a
// file known to be damaged does not begin, and one during which SQLite reported damage
// is not committed and marks the file damaged (DatabaseDamage), whatever its caller did
// with the failed statement. error() then points the user to a backup.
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
    // Marks the file damaged when SQLite reported damage since the transaction began.
    bool damageReported();

    QSqlDatabase m_db;
    bool m_active = false;
    quint64 m_reportsAtStart = 0;
    QString m_error;
};
