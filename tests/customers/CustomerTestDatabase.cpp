/*
 * Gives each test a program database in a fresh TestHome, opened under a numbered connection name
 * and taken through MainUpgrade and then MonitorUpgrade. Its SQL helpers end the process with
 * qFatal on any failure. openSecondConnection registers further connections to the same file, and
 * the destructor closes and removes those before the main one.
 */
#include "CustomerTestDatabase.h"

#include "customers/CustomerFileFolder.h"
#include "db/MainUpgrade.h"
#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

int s_fixtureCount = 0;

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    // Preparation and execution failures are reported separately, each with the statement and the
    // driver's error text.
    if (!q.prepare(sql))
        qFatal("cannot prepare %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (!q.exec())
        qFatal("cannot run %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

} // namespace

CustomerTestDatabase::CustomerTestDatabase()
    : m_connectionName(QStringLiteral("customer-fixture-%1").arg(++s_fixtureCount))
{
    QString error;
    QSqlDatabase database = ProgramDatabase::open(m_home.path(), m_connectionName, &error);
    // Short-circuit order: the upgrades run only on an open database, MonitorUpgrade only after
    // MainUpgrade succeeds, and error carries whatever the failing step left in it.
    if (!database.isOpen() || !MainUpgrade::run(database, &error) || !MonitorUpgrade::run(database, &error))
        qFatal("cannot prepare the test database: %s", qPrintable(error));
}

CustomerTestDatabase::~CustomerTestDatabase()
{
    // Extra connections are closed and removed first, then the main one, each by name.
    for (const QString& name : std::as_const(m_otherConnections)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase CustomerTestDatabase::db() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString CustomerTestDatabase::filesFolder() const
{
    // Built from the home and CustomerFileFolder's relative path; unlike the other fixture, the
    // folder itself is not created here.
    return m_home.filePath(CustomerFileFolder::relativePath());
}

QSqlDatabase CustomerTestDatabase::openSecondConnection()
{
    // The suffix counts the extra connections opened so far, so for the first instance the first
    // one is customer-fixture-1-other-0.
    const QString name = m_connectionName + QStringLiteral("-other-%1").arg(m_otherConnections.size());
    QString error;
    QSqlDatabase database = ProgramDatabase::open(m_home.path(), name, &error);
    if (!database.isOpen())
        qFatal("cannot open a second connection: %s", qPrintable(error));
    // Recorded so the destructor can close and remove it.
    m_otherConnections.append(name);
    return database;
}

void CustomerTestDatabase::exec(const QString& sql, const QVariantList& values) const
{
    run(db(), sql, values);
}

QVariant CustomerTestDatabase::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q = run(db(), sql, values);
    return q.next() ? q.value(0) : QVariant();
}

void CustomerTestDatabase::addCustomer(int id, const QString& name, int groupId) const
{
    exec(QStringLiteral("insert into cust_info(cust_id, cust_name, group_id) values(?, ?, ?)"),
         {id, name, groupId});
}

void CustomerTestDatabase::addGroup(int id, const QString& name, int parentId) const
{
    exec(QStringLiteral("insert into cust_group(group_id, group_name, parent_group) values(?, ?, ?)"),
         {id, name, parentId});
}
