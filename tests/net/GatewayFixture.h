#pragma once

#include "TestHome.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/PasswordDigest.h"

#include <QSqlDatabase>
#include <memory>

// A fresh program home whose gateways hold the accounts "demo" (gateway 1) and "tdemo"
// (gateway 2), both with the password "old", at a simulator's addresses; the program's
// settings and interfaces are made from them, as the SMS monitor's start would.
class GatewayFixture
{
public:
    // Empty when all is set up, else what failed.
    QString setUp(const QString& connection, const QString& simulatorUrl)
    {
        m_connection = connection;
        m_home = std::make_unique<TestHome>();
        QString error;
        m_db = ProgramDatabase::open(m_home->path(), connection, &error);
        if (!m_db.isOpen())
            return error;
        auto settings = GatewaySettings::ensureAndRead(m_db, &error);
        if (!settings)
            return error;
        const QString digest = PasswordDigest::of(QStringLiteral("old"));
        settings->gateway1 = {QStringLiteral("demo"), digest,
                              simulatorUrl + QStringLiteral("/smsservice/Service.asmx?WSDL")};
        settings->gateway2 = {QStringLiteral("tdemo"), digest,
                              simulatorUrl + QStringLiteral("/interface/Service.asmx?WSDL")};
        for (int gateway : {1, 2})
            SysParams::setValue(m_db, GatewaySettings::passwordType(gateway), digest);
        GatewaySettings::setCurrent(*settings);
        GatewayProxies::renew(*settings);
        return {};
    }

    void tearDown()
    {
        GatewayProxies::setSmsService(nullptr);
        GatewayProxies::setTeleService(nullptr);
        m_db.close();
        m_db = {};
        QSqlDatabase::removeDatabase(m_connection);
        m_home.reset();
    }

    QSqlDatabase& db() { return m_db; }

private:
    std::unique_ptr<TestHome> m_home;
    QSqlDatabase m_db;
    QString m_connection;
};
