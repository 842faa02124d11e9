#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One customer's values of the user-defined customer fields (cust_ext_info), with what
// their editor rows need from the field definitions (cust_ext_object).
struct CustomerExtendedValue
{
    int extId = 0;
    QString name;
    QString value;
    QString valueType; // "0"-"6" as the row setup reads it
    int rowHeight = 0;
};

class CustomerExtendedValues
{
public:
    explicit CustomerExtendedValues(const QSqlDatabase& db);

    // The customer's values by field id. A customer without any value rows first gets
    // one empty row per customer field, in the same transaction, so this happens once.
    std::optional<QList<CustomerExtendedValue>> load(int customerId);
    // Writes every value of the list, all or nothing.
    bool save(int customerId, const QList<CustomerExtendedValue>& values);
    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString& error);

    QSqlDatabase m_db;
    QString m_lastError;
};
