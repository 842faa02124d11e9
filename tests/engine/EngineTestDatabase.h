#pragma once

#include "TestHome.h"
#include "engine/SmsEngine.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

// A fresh program home with a delivered database for each test. The database is
// built once per test run and copied, because building it takes a while.
class EngineTestDatabase
{
public:
    EngineTestDatabase();
    ~EngineTestDatabase();

    TestHome& home() { return *m_home; }
    QString homePath() const { return m_home->path(); }
    QSqlDatabase db() const { return m_db; }

    // Queues a row as a compose window does; returns its smsIndex.
    qint64 queue(const QString& number, const QString& content, const QVariant& retries = {},
                 const QString& deport = {});
    // A queued row with nothing but the given cells, for data no window would write.
    qint64 queueRaw(const QVariant& number, const QString& content, const QVariant& retries);
    // The mobile gateway account "shop" at the simulator's address, as the account
    // window stores it.
    void configureGateway(const QString& simulatorUrl, const QString& passwordDigest);
    QVariant value(qint64 id, const QString& column) const;
    QString status(qint64 id) const { return value(id, QStringLiteral("Status")).toString(); }
    int retries(qint64 id) const { return value(id, QStringLiteral("retries")).toInt(); }
    // Rows with the status; every row for a null status.
    int count(const QString& status = {}) const;
    void addCustomer(int id, const QString& name, const QString& tel, int sex = 0);

private:
    static QString templatePath();

    std::unique_ptr<TestHome> m_home;
    QString m_connection;
    QSqlDatabase m_db;
};

// Send ticks of a few milliseconds and a short stop; the reconnect and receive timers
// never fire by themselves (tests trigger what they do).
SmsEngine::Timings fastEngineTimings();

// The phone connections of the test's program home, with no phone switched on.
struct EnginePhones
{
    explicit EnginePhones(EngineTestDatabase& database);

    SmsServerSettings settings;
    EngineEventLog log;
    PhoneConnections connections;
};
