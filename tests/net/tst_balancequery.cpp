/*
 * Tests BalanceQuery against the gateway simulator, which runs on its own thread for the whole
 * test case. init resets the simulator with one account per gateway and points m_settings at its
 * two service addresses. cleanup resets the configuration that one test loads, so it does not
 * carry into later tests.
 */
#include "SimulatorThread.h"
#include "TestHome.h"
#include "core/AppConfig.h"
#include "net/BalanceQuery.h"
#include "net/GatewaySettings.h"
#include "net/PasswordDigest.h"
#include "net/SoapError.h"
#include "util/IniFile.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestBalanceQuery : public QObject
{
    Q_OBJECT

private:
    SimulatorThread m_sim;
    GatewaySettings m_settings;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start() != 0); }
    void init()
    {
        m_sim.simulator().reset();
        // Balances are given in hundredths: 1050 is reported as '10.5' and 1575 as '15.75'.
        m_sim.simulator().addAccount(u"sms"_s, u"demo"_s, u"pw"_s, 1050);
        m_sim.simulator().addAccount(u"tele"_s, u"tdemo"_s, u"pw"_s, 1575);
        m_settings.gateway1 = {u"demo"_s, PasswordDigest::of(u"pw"_s),
                               m_sim.baseUrl() + u"/smsservice/Service.asmx?WSDL"_s};
        m_settings.gateway2 = {u"tdemo"_s, PasswordDigest::of(u"pw"_s),
                               m_sim.baseUrl() + u"/interface/Service.asmx?WSDL"_s};
    }
    void cleanup() { AppConfig::current().reset(); }

    void balanceInYuan();
    void freshProxyPerQuery();
    void emptyAddressFallsBackToDefaultPath();
    void feecodeThatIsNotANumber();
};

void TestBalanceQuery::balanceInYuan()
{
    QCOMPARE(BalanceQuery::run(1, m_settings), u"10.5"_s);
    QCOMPARE(BalanceQuery::run(2, m_settings), u"15.75"_s);
    m_sim.simulator().setBalance(u"tele"_s, u"tdemo"_s, 0);
    // A zero balance prints as '0', with no decimals.
    QCOMPARE(BalanceQuery::run(2, m_settings), u"0"_s);
}

void TestBalanceQuery::freshProxyPerQuery()
{
    // Each run fetches the service description again, so two runs on gateway 1 make two wsdl
    // requests.
    BalanceQuery::run(1, m_settings);
    BalanceQuery::run(1, m_settings);
    int descriptions = 0;
    for (const auto& r : m_sim.simulator().requests())
        descriptions += r.service == u"wsdl"_s;
    QCOMPARE(descriptions, 2);
}

void TestBalanceQuery::emptyAddressFallsBackToDefaultPath()
{
    TestHome home;
    home.writeFile(u"conf.ini"_s, "[network]\ndefaultHost=" + m_sim.baseUrl().toUtf8() + "\n");
    AppConfig::current().load(IniFile(home.filePath(u"conf.ini"_s)));
    // With the addresses empty, each query goes to the defaultHost from conf.ini on a path fixed
    // for its gateway. Gateway 2's path differs from the /interface/ path the settings otherwise
    // hold.
    m_settings.gateway1.address.clear();
    m_settings.gateway2.address.clear();
    QCOMPARE(BalanceQuery::run(1, m_settings), u"10.5"_s);
    QCOMPARE(BalanceQuery::run(2, m_settings), u"15.75"_s);
    const auto requests = m_sim.simulator().requests();
    QCOMPARE(requests.at(0).path, u"/smsservice/Service.asmx"_s);
    QCOMPARE(requests.at(2).path, u"/ardelwebservice/service.asmx"_s);
}

void TestBalanceQuery::feecodeThatIsNotANumber()
{
    // A feecode that does not parse as a number makes run throw a SoapError of kind BadNumber
    // instead of returning a balance.
    m_sim.simulator().forceResult(u"getUserAccountBalance"_s, QVariantMap{{u"feecode"_s, u"n/a"_s}});
    try {
        BalanceQuery::run(2, m_settings);
        QFAIL("no error");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::BadNumber);
    }
}

QTEST_GUILESS_MAIN(TestBalanceQuery)
#include "tst_balancequery.moc"
