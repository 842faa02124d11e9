/*
 * The constructor opens the program database in the fixture's own TestHome, under a connection
 * name unique to the instance, and creates the files folder. The helpers run bound SQL on that
 * connection, and the destructor closes and unregisters it. Any failed statement ends the test
 * process through qFatal with the SQL and the driver error.
 */
#include "CustomerDbFixture.h"

#include "db/ProgramDatabase.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Numbered names such as customer-fixture-1 and customer-fixture-2 keep fixtures that live at the
// same time from sharing one Qt connection.
int s_fixtureCount = 0;

// Values are bound in order to the ? placeholders.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

} // namespace

CustomerDbFixture::CustomerDbFixture()
    : m_connectionName(QStringLiteral("customer-fixture-%1").arg(++s_fixtureCount))
{
    QString error;
    const QSqlDatabase database = ProgramDatabase::open(m_home.path(), m_connectionName, &error);
    if (!database.isOpen())
        qFatal("cannot open the test database: %s", qPrintable(error));
    QDir().mkpath(filesFolder());
}

CustomerDbFixture::~CustomerDbFixture()
{
    {
        // Scoped so the handle is gone before removeDatabase; passing false fetches it without
        // reopening.
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase CustomerDbFixture::db() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString CustomerDbFixture::filesFolder() const
{
    return m_home.filePath(QStringLiteral("files"));
}

void CustomerDbFixture::exec(const QString& sql, const QVariantList& values) const
{
    run(db(), sql, values);
}

QVariant CustomerDbFixture::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q = run(db(), sql, values);
    return q.next() ? q.value(0) : QVariant();
}

int CustomerDbFixture::count(const QString& sql, const QVariantList& values) const
{
    // With no row, scalar gives an invalid QVariant, which toInt turns into 0.
    return scalar(sql, values).toInt();
}

void CustomerDbFixture::addCustomer(int customerId, const QString& name, int groupId) const
{
    exec(QStringLiteral("insert into cust_info(cust_id, cust_name, group_id) values(?, ?, ?)"),
         {customerId, name, groupId});
}

void CustomerDbFixture::addCustomerField(int extId, const QString& name, int valueType, int rowHeight) const
{
    exec(QStringLiteral("insert into cust_ext_object(Ext_id, ext_name, ifTel, ext_filed_type, VALUE_TYPE, "
                        "colheight) values(?, ?, 0, 0, ?, ?)"),
         {extId, name, valueType, rowHeight});
}
