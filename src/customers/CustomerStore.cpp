/*
 * Writes customers, with each public call inside one Transaction that is committed only when every
 * step succeeds. Column maps from callers are checked against cust_info's columns (names compared
 * case-insensitively, cust_id refused) and their values are bound in map order, the same order
 * columnNames returns the names. New ids come from TableIds::next, and the other writes first
 * claim the write lock with TableIds::claimWriteLock, both inside the open transaction. Deletes go
 * through DeleteCascade, and the file paths it collects are removed only after the commit; each
 * failure stores its message in m_lastError.
 */
#include "CustomerStore.h"

#include "CustomerIds.h"
#include "DeleteCascade.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "util/Clock.h"
#include "util/PhoneNumbers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString idColumn = QStringLiteral("cust_id");
const QString nameColumn = QStringLiteral("cust_name");
const QString groupColumn = QStringLiteral("group_id");
const QString createdColumn = QStringLiteral("create_date");
const QString updatedColumn = QStringLiteral("update_date");

// The current Clock time in the database's date-time text format, used for create_date and
// update_date.
QString now()
{
    return Clock::now().toString(Database::dateTimeFormat());
}

// Finds a key of the map whatever its case.
QVariantMap::const_iterator findColumn(const QVariantMap& columns, const QString& name)
{
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it;
    }
    return columns.cend();
}

} // namespace

CustomerStore::CustomerStore(const QSqlDatabase& db, const QString& filesFolder)
    : m_db(db)
    , m_files(filesFolder)
{}

std::optional<int> CustomerStore::nextId(QSqlQuery& inTransaction, TableIds::Table table, QString* error)
{
    return TableIds::next(inTransaction, table, error);
}

// Always returns false, so callers can write return fail(...).
bool CustomerStore::fail(const QString& error)
{
    m_lastError = error;
    return false;
}

bool CustomerStore::failQuery(const QSqlQuery& query)
{
    return fail(Database::describe(m_db, query.lastError()));
}

// Names come back in the map's key order, the same order in which callers bind the map's values,
// so columns and values line up. cust_id in any spelling is refused because the id is assigned
// here.
std::optional<QList<QString>> CustomerStore::columnNames(const QVariantMap& columns)
{
    const QSqlRecord record = m_db.record(QStringLiteral("cust_info"));
    QList<QString> names;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const int index = record.indexOf(it.key());
        if (index < 0 || it.key().compare(idColumn, Qt::CaseInsensitive) == 0) {
            fail(QStringLiteral("客户资料没有栏目 %1").arg(it.key()));
            return std::nullopt;
        }
        names.append(record.fieldName(index));
    }
    return names;
}

std::optional<int> CustomerStore::addCustomer(const QVariantMap& given, const QList<CustomerPhone>& phones)
{
    QVariantMap columns;
    // Every spelling of cust_name and create_date is dropped so only the canonical keys inserted
    // below remain; otherwise the insert would name the same column twice.
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        const bool replaced = it.key().compare(nameColumn, Qt::CaseInsensitive) == 0
                              || it.key().compare(createdColumn, Qt::CaseInsensitive) == 0;
        if (!replaced)
            columns.insert(it.key(), it.value());
    }
    const auto name = findColumn(given, nameColumn);
    const QString trimmedName = name == given.cend() ? QString() : name->toString().trimmed();
    // Example: {"Cust_Name": "  "} yields cust_name = 新客户, and " Li " yields "Li".
    columns.insert(nameColumn, trimmedName.isEmpty() ? defaultName() : trimmedName);
    columns.insert(createdColumn, now());
    // The default group is added only when no spelling of group_id was given.
    if (findColumn(columns, groupColumn) == columns.cend())
        columns.insert(groupColumn, CustomerIds::defaultGroup);

    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(transaction.error());
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    // The id is taken inside the open transaction; each later return before commit leaves the
    // transaction uncommitted.
    const std::optional<int> id = nextId(q, TableIds::Table::Customers, &m_lastError);
    if (!id)
        return std::nullopt;
    const std::optional<QList<QString>> names = columnNames(columns);
    if (!names)
        return std::nullopt;
    // Example: three names give ", ?, ?, ?", so values(?, ?, ?, ?) holds the id followed by the
    // three columns.
    const QString placeholders = QStringLiteral(", ?").repeated(names->size());
    q.prepare(QStringLiteral("insert into cust_info(cust_id, ") + names->join(QStringLiteral(", "))
              + QStringLiteral(") values(?") + placeholders + QStringLiteral(")"));
    q.addBindValue(*id);
    for (const QVariant& value : std::as_const(columns))
        q.addBindValue(value);
    if (!q.exec()) {
        failQuery(q);
        return std::nullopt;
    }
    // One prepared insert is reused for each phone; a failing number ends the whole add without a
    // commit.
    q.prepare(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values(?, ?, ?)"));
    for (const CustomerPhone& phone : phones) {
        q.addBindValue(phone.tel);
        q.addBindValue(phone.type);
        q.addBindValue(*id);
        if (!q.exec()) {
            failQuery(q);
            return std::nullopt;
        }
    }
    if (!transaction.commit()) {
        fail(transaction.error());
        return std::nullopt;
    }
    return id;
}

bool CustomerStore::updateCustomer(int customerId, const QVariantMap& given)
{
    // Any spelling of update_date the caller gave is removed and replaced by now.
    QVariantMap columns = given;
    for (auto it = columns.begin(); it != columns.end();) {
        if (it.key().compare(updatedColumn, Qt::CaseInsensitive) == 0)
            it = columns.erase(it);
        else
            ++it;
    }
    columns.insert(updatedColumn, now());
    const std::optional<QList<QString>> names = columnNames(columns);
    if (!names)
        return false;

    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    if (!TableIds::claimWriteLock(q, &m_lastError))
        return false;
    QStringList assignments;
    for (const QString& name : *names)
        assignments.append(name + QStringLiteral(" = ?"));
    q.prepare(QStringLiteral("update cust_info set ") + assignments.join(QStringLiteral(", "))
              + QStringLiteral(" where cust_id = ?"));
    for (const QVariant& value : std::as_const(columns))
        q.addBindValue(value);
    q.addBindValue(customerId);
    if (!q.exec())
        return failQuery(q);
    // No changed row means no such customer; the return happens before the commit.
    if (q.numRowsAffected() != 1)
        return fail(QStringLiteral("客户 %1 不存在").arg(customerId));
    if (!transaction.commit())
        return fail(transaction.error());
    return true;
}

bool CustomerStore::deleteBusinessRecord(int busiId)
{
    return runCascade([busiId](DeleteCascade& cascade, QStringList* files) {
        return cascade.businessRecords({busiId}, files);
    });
}

bool CustomerStore::deleteCustomers(const QList<int>& customerIds)
{
    // customerIds is captured by reference; runCascade calls the lambda before it returns.
    return runCascade([&customerIds](DeleteCascade& cascade, QStringList* files) {
        return cascade.customers(customerIds, files);
    });
}

// The inner block ends the Transaction before any file is touched, so files are removed only after
// a successful commit; each early return leaves them on disk.
bool CustomerStore::runCascade(const std::function<bool(DeleteCascade&, QStringList*)>& remove)
{
    QStringList files;
    {
        Transaction transaction(m_db);
        if (!transaction.isActive())
            return fail(transaction.error());
        QSqlQuery q(m_db);
        if (!TableIds::claimWriteLock(q, &m_lastError))
            return false;
        DeleteCascade cascade(m_db);
        if (!remove(cascade, &files))
            return fail(Database::describe(m_db, cascade.lastError()));
        if (!transaction.commit())
            return fail(transaction.error());
    }
    // Files go only once their rows are gone for good.
    removeFiles(files);
    return true;
}

void CustomerStore::removeFiles(const QStringList& paths) const
{
    // A copy that cannot be deleted stays on disk; the rows are gone either way.
    for (const QString& path : paths)
        m_files.removeIfInside(path);
}

bool CustomerStore::mirrorPhoneColumns(int customerId)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    if (!TableIds::claimWriteLock(q, &m_lastError))
        return false;
    q.prepare(QStringLiteral(
            "select mp1, mp2, mp3, home_tel1, home_tel2, home_tel3, comp_tel1, comp_tel2, comp_tel3 "
            "from cust_info where cust_id = ?"));
    q.addBindValue(customerId);
    if (!q.exec())
        return failQuery(q);
    QStringList numbers;
    if (q.next()) {
        // The nine columns in select order; blank ones are skipped and the rest go through
        // digitsOnly.
        for (int i = 0; i < 9; ++i) {
            const QString value = q.value(i).toString().trimmed();
            if (!value.isEmpty())
                numbers.append(digitsOnly(value));
        }
    }
    // All nine blank: the existing mirrored rows stay and nothing is written.
    if (numbers.isEmpty())
        return true;
    // Only rows with if_ext 0 are replaced; numbers with another if_ext stay.
    q.prepare(QStringLiteral("delete from cust_phone where cust_id = ? and if_ext = 0"));
    q.addBindValue(customerId);
    if (!q.exec())
        return failQuery(q);
    q.prepare(QStringLiteral("insert into cust_phone(cust_id, Tel, if_ext) values(?, ?, 0)"));
    for (const QString& number : std::as_const(numbers)) {
        q.addBindValue(customerId);
        q.addBindValue(number);
        if (!q.exec())
            return failQuery(q);
    }
    if (!transaction.commit())
        return fail(transaction.error());
    return true;
}
