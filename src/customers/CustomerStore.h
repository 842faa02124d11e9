#pragma once

#include "CustomerFileFolder.h"
#include "CustomerPhone.h"
#include "TableIds.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class DeleteCascade;

class QSqlQuery;

// The writes on customers. Each is one transaction, all or nothing; new ids are taken
// inside it. Stored copies of attached files are deleted only after the commit and only
// when they lie inside the files folder.
class CustomerStore
{
public:
    explicit CustomerStore(const QSqlDatabase& db, const QString& filesFolder);

    // Adds a customer from cust_info columns by name (cust_id is taken here and may not
    // be given) with its numbers. A blank cust_name becomes "新客户", create_date is now,
    // a missing group_id the default group. Returns the new id.
    std::optional<int> addCustomer(const QVariantMap& columns, const QList<CustomerPhone>& phones = {});
    // Sets the given columns and update_date; fails for an unknown customer.
    bool updateCustomer(int customerId, const QVariantMap& columns);
    // Deletes the customers with their numbers, extended values, visits, files and
    // business records; their calls and orders stay, pointing to the deleted customer
    // (-999).
    bool deleteCustomers(const QList<int>& customerIds);
    // Deletes a business record with its extended values and files.
    bool deleteBusinessRecord(int busiId);

    // Replaces the customer's mirrored numbers (cust_phone rows with if_ext 0) by the
    // digits of its nine phone columns (mp1..mp3, home_tel1..3, comp_tel1..3), when any
    // of them is filled; leaves them alone when all are blank.
    bool mirrorPhoneColumns(int customerId);

    // The next id of a table, inside the caller's write transaction (TableIds::next).
    static std::optional<int> nextId(QSqlQuery& inTransaction, TableIds::Table table,
                                     QString* error = nullptr);

    // The name a customer gets when none is given.
    static QString defaultName() { return QStringLiteral("新客户"); }

    QString lastError() const { return m_lastError; }
    const CustomerFileFolder& fileFolder() const { return m_files; }

private:
    bool fail(const QString& error);
    bool failQuery(const QSqlQuery& query);
    // The cust_info column names as the table spells them, keyed in lower case; empty
    // when a given name is not a column.
    std::optional<QList<QString>> columnNames(const QVariantMap& columns);
    void removeFiles(const QStringList& paths) const;
    // Runs one delete cascade in a transaction of its own, then removes its files.
    bool runCascade(const std::function<bool(DeleteCascade&, QStringList*)>& remove);

    QSqlDatabase m_db;
    CustomerFileFolder m_files;
    QString m_lastError;
};
