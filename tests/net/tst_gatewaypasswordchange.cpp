/*
 * Tests the gateway password change for gateway 1 and gateway 2 against an in-process simulator
 * that records each request and can force an operation's result. The flow under test has three
 * steps. check() validates the typed passwords locally. call() sends the request and returns the
 * gateway's numeric code, or throws SoapError. apply() turns that code into an optional message
 * and, on success, writes the new digest both to the SysParams row and to
 * GatewaySettings::current(). Each test starts from a fresh fixture whose stored digests are
 * expected to be those of "old". It also gets a reset simulator holding accounts "demo" (sms) and
 * "tdemo" (tele).
 */
#include "GatewayFixture.h"
#include "SimulatorThread.h"
#include "db/SysParams.h"
#include "net/GatewayPasswordChange.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/PasswordDigest.h"
#include "net/SoapError.h"

#include <QTest>

using namespace Qt::StringLiterals;

// QTest data columns and QFETCH need these enum types registered as metatypes.
Q_DECLARE_METATYPE(GatewayPasswordChange::Problem)
Q_DECLARE_METATYPE(GatewayPasswordChange::Icon)

class TestGatewayPasswordChange : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and kept for the whole run, so init has to reset it before each
    // test.
    SimulatorThread m_sim;
    GatewayFixture m_fixture;
    QSqlDatabase m_db;

    // The "<missing>" default tells an absent row apart from a row stored with an empty value.
    QString row(int type) { return SysParams::value(m_db, type, u"<missing>"_s); }

private Q_SLOTS:
    // A zero return means the simulator did not start, and every later baseUrl() would be useless.
    void initTestCase() { QVERIFY(m_sim.start() != 0); }
    void init()
    {
        // setUp returns an empty string on success, otherwise the reason, which QVERIFY2 prints.
        const QString problem = m_fixture.setUp(u"pwd"_s, m_sim.baseUrl());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_db = m_fixture.db();
        // The simulator outlives each test, so accounts, forced results and recorded requests from
        // the previous test are cleared here.
        m_sim.simulator().reset();
        // The user names match what the requests are asserted to carry: "demo" for gateway 1 and
        // "tdemo" for gateway 2.
        m_sim.simulator().addAccount(u"sms"_s, u"demo"_s, u"old"_s, 100);
        m_sim.simulator().addAccount(u"tele"_s, u"tdemo"_s, u"old"_s, 100);
    }
    void cleanup()
    {
        // Releases this copy of the connection before the fixture tears down, since a held
        // QSqlDatabase handle keeps the connection in use.
        m_db = {};
        m_fixture.tearDown();
    }

    void checks_data();
    void checks();
    void missingInterfaceIsRefused_data();
    void missingInterfaceIsRefused();
    void gatewayOneChangesAndStoresDigest();
    void gatewayOneRefusalKeepsDigest();
    void gatewayTwoCodes_data();
    void gatewayTwoCodes();
    void gatewayTwoResultThatIsNotANumber();
};

void TestGatewayPasswordChange::checks_data()
{
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<GatewayPasswordChange::Problem>("problem");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << ""
                           << "" << GatewayPasswordChange::Problem::EmptyNewPassword << u"密码不能为空!"_s;
    // A password of only spaces counts as empty, because input is trimmed before it is checked.
    QTest::newRow("blank") << "   "
                           << "   " << GatewayPasswordChange::Problem::EmptyNewPassword << u"密码不能为空!"_s;
    QTest::newRow("mismatch") << "abc123"
                              << "abc124" << GatewayPasswordChange::Problem::Mismatch
                              << u"新密码与确认新密码不匹配，请重新输入！"_s;
    // "abc123 " and " abc123" differ only in outer spaces, so after trimming they match and no
    // problem or text is expected.
    QTest::newRow("trimmed before comparing")
            << "abc123 "
            << " abc123" << GatewayPasswordChange::Problem::None << QString();
}

void TestGatewayPasswordChange::checks()
{
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(GatewayPasswordChange::Problem, problem);
    QFETCH(QString, text);
    // Both gateways must validate identically; check() needs no network, so each gateway runs
    // through the same row.
    for (int gateway : {1, 2}) {
        const GatewayPasswordChange change(gateway);
        QCOMPARE(change.check(newPassword, confirmation), problem);
        // Only real problems have a message; for None the text column stays empty and is not
        // compared.
        if (problem != GatewayPasswordChange::Problem::None) {
            const GatewayPasswordChange::Message m = GatewayPasswordChange::messageFor(problem);
            QCOMPARE(m.caption, u"系统提示："_s);
            QCOMPARE(m.icon, GatewayPasswordChange::Icon::Error);
            QCOMPARE(m.text, text);
        }
    }
}

void TestGatewayPasswordChange::missingInterfaceIsRefused_data()
{
    QTest::addColumn<int>("gateway");
    QTest::newRow("gateway 1") << 1;
    QTest::newRow("gateway 2") << 2;
}

void TestGatewayPasswordChange::missingInterfaceIsRefused()
{
    QFETCH(int, gateway);
    // Clearing the service proxy of the chosen gateway puts it in the not-connected state.
    if (gateway == 1)
        GatewayProxies::setSmsService(nullptr);
    else
        GatewayProxies::setTeleService(nullptr);
    const GatewayPasswordChange change(gateway);
    QCOMPARE(change.check(u"new"_s, u"new"_s), GatewayPasswordChange::Problem::NotConnected);
    QVERIFY(!GatewayPasswordChange::messageFor(GatewayPasswordChange::Problem::NotConnected).text.isEmpty());
    // call() must throw rather than send anything, which the empty request log confirms.
    QVERIFY_THROWS_EXCEPTION(SoapError, change.call(u"old"_s, u"new"_s));
    QVERIFY(m_sim.simulator().requests().isEmpty());
}

void TestGatewayPasswordChange::gatewayOneChangesAndStoresDigest()
{
    const GatewayPasswordChange change(1);
    // " old " and "new " are trimmed before hashing, so the request carries the digests of "old"
    // and "new", never the plain text.
    const int code = change.call(u" old "_s, u"new "_s);
    QCOMPARE(code, 0);
    const auto sent = m_sim.simulator().requests().constLast();
    QCOMPARE(sent.operation, u"ChangePassword"_s);
    QCOMPARE(sent.params.value(u"UserName"_s).toString(), u"demo"_s);
    QCOMPARE(sent.params.value(u"oldPwd"_s).toString(), PasswordDigest::of(u"old"_s));
    QCOMPARE(sent.params.value(u"newPwd"_s).toString(), PasswordDigest::of(u"new"_s));

    // apply() gets the untrimmed "new " but stores the digest of "new"; gateway 2's row keeps the
    // digest of "old".
    const auto message = change.apply(m_db, code, u"new "_s);
    QVERIFY(message);
    QCOMPARE(message->text, u"密码修改成功"_s);
    QCOMPARE(message->icon, GatewayPasswordChange::Icon::Information);
    QCOMPARE(row(SysParams::SmsServicePassword), PasswordDigest::of(u"new"_s));
    QCOMPARE(GatewaySettings::current().gateway1.passwordDigest, PasswordDigest::of(u"new"_s));
    QCOMPARE(row(SysParams::TeleServicePassword), PasswordDigest::of(u"old"_s));
}

void TestGatewayPasswordChange::gatewayOneRefusalKeepsDigest()
{
    const GatewayPasswordChange change(1);
    // With a wrong old password the simulator answers 1 for gateway 1, and apply() then shows the
    // failure text and keeps the old digest.
    const int code = change.call(u"wrong"_s, u"new"_s);
    QCOMPARE(code, 1);
    const auto message = change.apply(m_db, code, u"new"_s);
    QVERIFY(message);
    QCOMPARE(message->text, u"密码修改失败，旧密码输入有误或者新密码不符合要求！"_s);
    QCOMPARE(row(SysParams::SmsServicePassword), PasswordDigest::of(u"old"_s));
    QCOMPARE(GatewaySettings::current().gateway1.passwordDigest, PasswordDigest::of(u"old"_s));
}

void TestGatewayPasswordChange::gatewayTwoCodes_data()
{
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    // An empty forced value leaves the simulator's own answer, 0. An unknown code such as 509
    // yields no message and stores nothing.
    QTest::newRow("0") << "" << u"密码修改成功!"_s << true;
    QTest::newRow("501") << "501" << u"旧密码输入有错误，修改失败！"_s << false;
    QTest::newRow("502 with line break")
            << "502" << u"新密码不合要求, 修改失败！\n新密码长度为6-16位"_s << false;
    QTest::newRow("other code: nothing shown") << "509" << QString() << false;
}

void TestGatewayPasswordChange::gatewayTwoCodes()
{
    QFETCH(QString, forced);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    if (!forced.isEmpty())
        m_sim.simulator().forceResult(u"UserModiPwd"_s, forced);
    const GatewayPasswordChange change(2);
    const int code = change.call(u"old"_s, u"new"_s);
    const auto message = change.apply(m_db, code, u"new"_s);
    // A message is present exactly when the row expects text; on success its icon is Information,
    // otherwise Error.
    QCOMPARE(message.has_value(), !text.isEmpty());
    if (message) {
        QCOMPARE(message->text, text);
        QCOMPARE(message->icon,
                 stored ? GatewayPasswordChange::Icon::Information : GatewayPasswordChange::Icon::Error);
    }
    const QString expected = PasswordDigest::of(stored ? u"new"_s : u"old"_s);
    QCOMPARE(row(SysParams::TeleServicePassword), expected);
    QCOMPARE(GatewaySettings::current().gateway2.passwordDigest, expected);
    // Gateway 2 names its parameters differently from gateway 1: userAccount and OrgPwd.
    const auto sent = m_sim.simulator().requests().constLast();
    QCOMPARE(sent.params.value(u"userAccount"_s).toString(), u"tdemo"_s);
    QCOMPARE(sent.params.value(u"OrgPwd"_s).toString(), PasswordDigest::of(u"old"_s));
}

void TestGatewayPasswordChange::gatewayTwoResultThatIsNotANumber()
{
    // A result that does not parse as a number makes call() throw BadNumber. apply() never runs,
    // so the old digest stays.
    m_sim.simulator().forceResult(u"UserModiPwd"_s, u"成功"_s);
    try {
        GatewayPasswordChange(2).call(u"old"_s, u"new"_s);
        QFAIL("no error");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::BadNumber);
    }
    QCOMPARE(row(SysParams::TeleServicePassword), PasswordDigest::of(u"old"_s));
}

// The tests need no GUI; the moc include is required because the Q_OBJECT class is declared in
// this .cpp.
QTEST_GUILESS_MAIN(TestGatewayPasswordChange)
#include "tst_gatewaypasswordchange.moc"
