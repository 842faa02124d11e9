/*
 * Gives engine tests a ready database per instance. A template is built once per process in a
 * temporary folder. Each instance copies it into its own TestHome and opens it under a connection
 * name unique to the instance. Helpers queue records, read columns and counts back, add customers
 * and point the gateway parameters at a simulator. fastEngineTimings and EnginePhones assemble the
 * remaining engine inputs from the same home.
 */
#include "EngineTestDatabase.h"

#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"
#include "engine/SmsStatus.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

// Builds the template database the first time it is called. Both statics live until the process
// ends, so every later call returns the same path to the same file.
QString EngineTestDatabase::templatePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        // The home environment variable is saved and restored around the open, so building the
        // template leaves the environment as it found it.
        const QByteArray previous = qgetenv("VELMORA_HOME");
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(dir.path(), QStringLiteral("engine-template"), &error);
            if (!db.isOpen())
                qFatal("cannot build the test database: %s", qPrintable(error));
        }
        // Called after the handle's scope ends, so no copy of the connection is still alive when
        // it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("engine-template"));
        qputenv("VELMORA_HOME", previous);
        return ProgramDatabase::filePath(dir.path());
    }();
    return path;
}

// The connection name includes the object's address in hex, so instances alive at the same time
// never share a connection.
EngineTestDatabase::EngineTestDatabase()
    : m_connection(QStringLiteral("engine-test-%1").arg(quintptr(this), 0, 16))
{
    const QString source = templatePath();
    m_home = std::make_unique<TestHome>();
    QDir().mkpath(m_home->filePath(QStringLiteral("data")));
    // Each instance gets its own copy in a fresh home, so tests cannot see each other's rows.
    QFile::copy(source, ProgramDatabase::filePath(m_home->path()));
    QString error;
    m_db = ProgramDatabase::open(m_home->path(), m_connection, &error);
    if (!m_db.isOpen())
        qFatal("cannot open the test database: %s", qPrintable(error));
}

// The handle is dropped before removeDatabase so no open copy of the connection remains.
EngineTestDatabase::~EngineTestDatabase()
{
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Inserts one queued record with a fixed time and name. An empty deport is stored as NULL. Returns
// the new smsIndex, and any failure stops the test run.
qint64 EngineTestDatabase::queue(const QString& number, const QString& content, const QVariant& retries,
                                 const QString& deport)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
            "insert into SmsRecordTable(SmsTime, Name, PhoneNumber, SmsContent, Status, retries, "
            "SmsDeport) values(:time, :name, :number, :content, :status, :retries, :deport)"));
    q.bindValue(QStringLiteral(":time"), QStringLiteral("2024-01-01 00:00:00"));
    q.bindValue(QStringLiteral(":name"), QStringLiteral("N"));
    q.bindValue(QStringLiteral(":status"), SmsStatus::queued());
    q.bindValue(QStringLiteral(":number"), number);
    q.bindValue(QStringLiteral(":content"), content);
    q.bindValue(QStringLiteral(":retries"), retries);
    q.bindValue(QStringLiteral(":deport"), deport.isEmpty() ? QVariant() : QVariant(deport));
    if (!q.exec())
        qFatal("queue: %s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toLongLong();
}

// Leaves time and name unset. Takes the number as a QVariant so tests can store NULL or non-text
// numbers.
qint64 EngineTestDatabase::queueRaw(const QVariant& number, const QString& content, const QVariant& retries)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("insert into SmsRecordTable(PhoneNumber, SmsContent, Status, retries) "
                             "values(:number, :content, :status, :retries)"));
    q.bindValue(QStringLiteral(":number"), number);
    q.bindValue(QStringLiteral(":content"), content);
    q.bindValue(QStringLiteral(":status"), SmsStatus::queued());
    q.bindValue(QStringLiteral(":retries"), retries);
    if (!q.exec())
        qFatal("queueRaw: %s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toLongLong();
}

// Runs the catalogue upgrade with the simulator as host, then overwrites the gateway address, user
// and password. The gateway rows therefore hold the simulator's values, whatever the upgrade
// wrote.
void EngineTestDatabase::configureGateway(const QString& simulatorUrl, const QString& passwordDigest)
{
    QString error;
    if (!MonitorUpgrade::run(m_db, simulatorUrl, &error))
        qFatal("monitor upgrade: %s", qPrintable(error));
    SysParams::setValue(m_db, SysParams::SmsServiceAddress,
                        simulatorUrl + QStringLiteral("/smsservice/Service.asmx?WSDL"));
    SysParams::setValue(m_db, SysParams::SmsServiceUser, QStringLiteral("shop"));
    SysParams::setValue(m_db, SysParams::SmsServicePassword, passwordDigest);
}

// Looks the column up by name in the record's row; it returns an invalid QVariant if the id has no
// record or the query fails.
QVariant EngineTestDatabase::value(qint64 id, const QString& column) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select * from SmsRecordTable where smsIndex = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec() || !q.next())
        return {};
    return q.value(column);
}

// A null status matches every row through ":status is null". An empty but non-null string counts
// only rows whose Status is ''. Returns -1 on failure.
int EngineTestDatabase::count(const QString& status) const
{
    QSqlQuery q(m_db);
    q.prepare(
            QStringLiteral("select count(*) from SmsRecordTable where :status is null or Status = :status"));
    q.bindValue(QStringLiteral(":status"), status.isNull() ? QVariant() : QVariant(status));
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Adds the customer and one phone of type 1. Failures of either insert are not reported.
void EngineTestDatabase::addCustomer(int id, const QString& name, const QString& tel, int sex)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("insert into cust_info(cust_id, cust_name, sex) values(:id, :name, :sex)"));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":name"), name);
    q.bindValue(QStringLiteral(":sex"), sex);
    q.exec();
    q.prepare(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values(:tel, 1, :id)"));
    q.bindValue(QStringLiteral(":tel"), tel);
    q.bindValue(QStringLiteral(":id"), id);
    q.exec();
}

// Sets short first-send and send intervals and much larger reconnect and receive intervals.
SmsEngine::Timings fastEngineTimings()
{
    SmsEngine::Timings timings;
    timings.firstSend = 5;
    timings.send = 10;
    timings.reconnect = 600000;
    timings.receive = 600000;
    timings.stopWait = 200;
    return timings;
}

// Reads SmsServer.ini in the database's home. The log is built from settings, and connections from
// both. The members must therefore be declared in this order, because they are initialised in
// declaration order.
EnginePhones::EnginePhones(EngineTestDatabase& database)
    : settings(database.home().filePath(QStringLiteral("SmsServer.ini")))
    , log(settings)
    , connections(settings, log)
{}
