#include "AuthFixture.h"
#include "auth/AutoLogin.h"
#include "auth/LoginController.h"
#include "auth/PasswordChange.h"
#include "core/LoginSession.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

const QString other = QStringLiteral("other");

// What pw holds in a case.
enum class Remembered {
    Absent,
    BobsHash,     // bob's stored hash, scrambled: what a login with "自动登录" writes
    AdminsHash,   // the administrator's stored (empty) passwd, scrambled
    BobsPassword, // bob's password itself, scrambled
    NotHex,       // a value whose seed cannot be read
};

} // namespace

class TestAutoLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tryLogin_data();
    void tryLogin();
    void resetWritesTheDefaults();
    void rememberKeepsTheHashNotThePassword();
    void passwordChangeEndsTheRememberedLogin();
    void unreadableDatabaseKeepsTheRememberedLogin();
    void cancelKeepsNameAndPassword();

private:
    std::unique_ptr<AuthFixture> m_fixture;
};

void TestAutoLogin::init()
{
    LoginSession::current() = LoginSession{};
    m_fixture = std::make_unique<AuthFixture>();
    m_fixture->addUser(5, QStringLiteral("bob"), QStringLiteral("secret"));
}

void TestAutoLogin::cleanup()
{
    m_fixture.reset();
}

void TestAutoLogin::tryLogin_data()
{
    QTest::addColumn<QString>("autoLogin"); // empty: key absent
    QTest::addColumn<QString>("loginUser"); // empty: key absent
    QTest::addColumn<Remembered>("remembered");
    QTest::addColumn<AutoLogin::Result>("result");
    QTest::addColumn<QString>("sessionName");
    QTest::addColumn<int>("sessionId");

    using R = AutoLogin::Result;
    QTest::newRow("not enabled") << QString() << QStringLiteral("bob") << Remembered::BobsHash
                                 << R::NotEnabled << QString() << -1;
    QTest::newRow("enabled only by 1") << QStringLiteral("2") << QStringLiteral("bob") << Remembered::BobsHash
                                       << R::NotEnabled << QString() << -1;
    QTest::newRow("remembered user") << QStringLiteral("1") << QStringLiteral("bob") << Remembered::BobsHash
                                     << R::LoggedIn << QStringLiteral("bob") << 5;
    QTest::newRow("remembered name trimmed")
            << QStringLiteral("1") << QStringLiteral("  bob ") << Remembered::BobsHash << R::LoggedIn
            << QStringLiteral("bob") << 5;
    QTest::newRow("defaults: admin, empty password") << QStringLiteral("1") << QString() << Remembered::Absent
                                                     << R::LoggedIn << QStringLiteral("admin") << 0;
    QTest::newRow("another user's password") << QStringLiteral("1") << QStringLiteral("bob")
                                             << Remembered::AdminsHash << R::Reset << QString() << -1;
    QTest::newRow("password in clear never matches")
            << QStringLiteral("1") << QStringLiteral("bob") << Remembered::BobsPassword << R::Reset
            << QString() << -1;
    QTest::newRow("unreadable seed") << QStringLiteral("1") << QStringLiteral("bob") << Remembered::NotHex
                                     << R::Reset << QString() << -1;
    QTest::newRow("unknown user") << QStringLiteral("1") << QStringLiteral("ghost") << Remembered::BobsHash
                                  << R::Reset << QString() << -1;
}

void TestAutoLogin::tryLogin()
{
    QFETCH(QString, autoLogin);
    QFETCH(QString, loginUser);
    QFETCH(Remembered, remembered);
    QFETCH(AutoLogin::Result, result);
    QFETCH(QString, sessionName);
    QFETCH(int, sessionId);

    IniFile& conf = m_fixture->conf();
    if (!autoLogin.isEmpty())
        conf.writeString(other, QStringLiteral("AutoLogin"), autoLogin);
    if (!loginUser.isEmpty())
        conf.writeString(other, QStringLiteral("LoginUser"), loginUser);
    const QString key = ScrambleKeys::login();
    switch (remembered) {
    case Remembered::Absent:
        break;
    case Remembered::BobsHash:
        conf.writeString(other, QStringLiteral("pw"), scrambleText(m_fixture->passwd(5), key));
        break;
    case Remembered::AdminsHash:
        conf.writeString(other, QStringLiteral("pw"), scrambleText(m_fixture->passwd(0), key));
        break;
    case Remembered::BobsPassword:
        conf.writeString(other, QStringLiteral("pw"), scrambleText(QStringLiteral("secret"), key));
        break;
    case Remembered::NotHex:
        conf.writeString(other, QStringLiteral("pw"), QStringLiteral("5A3CXZ"));
        break;
    }
    const QString before = conf.readString(other, QStringLiteral("pw"));

    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), conf), result);
    QCOMPARE(LoginSession::current().userName, sessionName);
    QCOMPARE(LoginSession::current().userId, sessionId);

    IniFile reread(conf.path());
    if (result == AutoLogin::Result::Reset) {
        QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), QStringLiteral("0"));
        QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("admin"));
    } else {
        QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), autoLogin);
        QCOMPARE(reread.readString(other, QStringLiteral("pw")), before);
    }
}

void TestAutoLogin::resetWritesTheDefaults()
{
    IniFile& conf = m_fixture->conf();
    conf.writeString(other, QStringLiteral("AutoLogin"), QStringLiteral("1"));
    conf.writeString(other, QStringLiteral("LoginUser"), QStringLiteral("bob"));
    conf.writeString(other, QStringLiteral("pw"),
                     scrambleText(QStringLiteral("wrong"), ScrambleKeys::login()));

    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), conf), AutoLogin::Result::Reset);

    IniFile reread(conf.path());
    QCOMPARE(reread.readInteger(other, QStringLiteral("AutoLogin"), -1), 0);
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("admin"));
    const QString pw = reread.readString(other, QStringLiteral("pw"));
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{2}$")).match(pw).hasMatch(), qPrintable(pw));
    QCOMPARE(unscrambleText(pw, ScrambleKeys::login()), QString());
}

void TestAutoLogin::rememberKeepsTheHashNotThePassword()
{
    IniFile& conf = m_fixture->conf();
    LoginController controller(m_fixture->db(), conf);
    QCOMPARE(controller.submit(QStringLiteral("bob"), QStringLiteral("secret"), true),
             LoginController::Outcome::LoggedIn);

    IniFile reread(conf.path());
    QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), QStringLiteral("1"));
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("bob"));
    const QString pw = reread.readString(other, QStringLiteral("pw"));
    QCOMPARE(unscrambleText(pw, ScrambleKeys::login()), m_fixture->passwd(5));

    // And the next start logs bob in with it.
    LoginSession::current() = LoginSession{};
    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), reread), AutoLogin::Result::LoggedIn);
    QCOMPARE(LoginSession::current().userName, QStringLiteral("bob"));
}

void TestAutoLogin::passwordChangeEndsTheRememberedLogin()
{
    IniFile& conf = m_fixture->conf();
    LoginController controller(m_fixture->db(), conf);
    QCOMPARE(controller.submit(QStringLiteral("bob"), QStringLiteral("secret"), true),
             LoginController::Outcome::LoggedIn);
    // Even the same password again gives a new hash.
    PasswordChange change(m_fixture->db(), conf);
    QCOMPARE(change.apply(5, QStringLiteral("secret"), QStringLiteral("secret"), QStringLiteral("secret")),
             PasswordChange::Outcome::Changed);

    LoginSession::current() = LoginSession{};
    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), conf), AutoLogin::Result::Reset);
    QVERIFY(!LoginSession::current().isLoggedIn());
    QCOMPARE(IniFile(conf.path()).readString(other, QStringLiteral("AutoLogin")), QStringLiteral("0"));
}

void TestAutoLogin::unreadableDatabaseKeepsTheRememberedLogin()
{
    IniFile& conf = m_fixture->conf();
    conf.writeString(other, QStringLiteral("AutoLogin"), QStringLiteral("1"));
    conf.writeString(other, QStringLiteral("LoginUser"), QStringLiteral("bob"));
    conf.writeString(other, QStringLiteral("pw"), scrambleText(m_fixture->passwd(5), ScrambleKeys::login()));
    m_fixture->exec(QStringLiteral("drop table users"));

    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), conf), AutoLogin::Result::Unavailable);
    IniFile reread(conf.path());
    QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), QStringLiteral("1"));
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("bob"));
}

void TestAutoLogin::cancelKeepsNameAndPassword()
{
    IniFile& conf = m_fixture->conf();
    QVERIFY(AutoLogin::remember(conf, QStringLiteral("bob"), m_fixture->passwd(5)));
    const QString pw = conf.readString(other, QStringLiteral("pw"));

    QVERIFY(AutoLogin::cancel(conf));

    IniFile reread(conf.path());
    QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), QStringLiteral("0"));
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("bob"));
    QCOMPARE(reread.readString(other, QStringLiteral("pw")), pw);
    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), reread), AutoLogin::Result::NotEnabled);
}

QTEST_GUILESS_MAIN(TestAutoLogin)
#include "tst_autologin.moc"
