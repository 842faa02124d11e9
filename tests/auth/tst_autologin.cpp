/*
 * Tests automatic login through a remembered token. AutoLogin::remember stores a token, scrambled,
 * in the pw key of conf.ini and keeps its hash in the database. At start-up, tryLogin logs in only
 * when the token's hash matches the one kept for the account named in LoginUser. Each test starts
 * with a fresh AuthFixture in which bob (id 5, password "secret") sits beside the administrator,
 * and with an empty LoginSession. A failing token resets conf.ini to AutoLogin 0, LoginUser admin
 * and an empty scrambled pw, and it revokes the named account's token. Logging in without
 * remembering, changing the password and cancelling also end the token; a database that cannot be
 * read leaves everything as it was.
 */
#include "AuthFixture.h"
#include "auth/AutoLogin.h"
#include "auth/LoginController.h"
#include "auth/LoginToken.h"
#include "auth/PasswordChange.h"
#include "auth/UserAccounts.h"
#include "core/LoginSession.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

// The conf.ini section holding the auto-login keys.
const QString other = QStringLiteral("other");

// What pw holds in a case.
enum class Remembered {
    Absent,
    BobsToken,     // what a login of bob with "自动登录" writes
    AdminsToken,   // a token remembered for the administrator
    BobsHash,      // bob's stored password hash, scrambled: what a reader of the database could build
    BobsTokenHash, // the hash of bob's token as the database keeps it, scrambled
    BobsPassword,  // bob's password itself, scrambled
    NotHex,        // a value whose seed cannot be read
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
    void rememberKeepsARandomTokenNotThePassword();
    void loginWithoutRememberingRevokesTheToken();
    void passwordChangeEndsTheRememberedLogin();
    void unreadableDatabaseKeepsTheRememberedLogin();
    void cancelEndsTheTokenEvenForACopyOfConf();

private:
    QString tokenHash(int userId) const;
    QString rememberedToken() const;

    std::unique_ptr<AuthFixture> m_fixture;
};

void TestAutoLogin::init()
{
    // The session is cleared first, so a login left from a previous test cannot satisfy this
    // test's session checks.
    LoginSession::current() = LoginSession{};
    m_fixture = std::make_unique<AuthFixture>();
    // addUser stores a hash of "secret", so bob's passwd column never holds the password in clear.
    m_fixture->addUser(5, QStringLiteral("bob"), QStringLiteral("secret"));
}

void TestAutoLogin::cleanup()
{
    m_fixture.reset();
}

QString TestAutoLogin::tokenHash(int userId) const
{
    QString error;
    // A lookup error is fatal rather than read as "no token", so an empty result means that no
    // hash is stored.
    const QString hash = UserAccounts(m_fixture->db()).loginTokenHash(userId, &error);
    if (!error.isEmpty())
        qFatal("login_tokens: %s", qPrintable(error));
    return hash;
}

QString TestAutoLogin::rememberedToken() const
{
    // A new IniFile reads the file from disk, so the check sees what was actually written.
    return unscrambleText(IniFile(m_fixture->conf().path()).readString(other, QStringLiteral("pw")),
                          ScrambleKeys::login());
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
    const QString one = QStringLiteral("1");
    const QString bob = QStringLiteral("bob");
    QTest::newRow("not enabled") << QString() << bob << Remembered::BobsToken << R::NotEnabled << QString()
                                 << -1;
    // Only the value 1 enables auto-login; 2 counts as not enabled.
    QTest::newRow("enabled only by 1")
            << QStringLiteral("2") << bob << Remembered::BobsToken << R::NotEnabled << QString() << -1;
    QTest::newRow("remembered user") << one << bob << Remembered::BobsToken << R::LoggedIn << bob << 5;
    // LoginUser is compared trimmed, so "  bob " finds bob.
    QTest::newRow("remembered name trimmed")
            << one << QStringLiteral("  bob ") << Remembered::BobsToken << R::LoggedIn << bob << 5;
    // With LoginUser absent, the administrator's remembered token logs in the administrator.
    QTest::newRow("remembered administrator")
            << one << QString() << Remembered::AdminsToken << R::LoggedIn << QStringLiteral("admin") << 0;
    // Without a token nobody is logged in, not even the administrator whose
    // password is still empty.
    QTest::newRow("defaults: admin, no token")
            << one << QString() << Remembered::Absent << R::Reset << QString() << -1;
    // A valid token of another account does not work for bob, because each token is checked
    // against the named account.
    QTest::newRow("another user's token")
            << one << bob << Remembered::AdminsToken << R::Reset << QString() << -1;
    // bob's stored password hash, his token hash and his password itself are all rejected when
    // placed in pw; only the token itself logs in.
    QTest::newRow("password hash from the database")
            << one << bob << Remembered::BobsHash << R::Reset << QString() << -1;
    QTest::newRow("token hash from the database")
            << one << bob << Remembered::BobsTokenHash << R::Reset << QString() << -1;
    QTest::newRow("password in clear")
            << one << bob << Remembered::BobsPassword << R::Reset << QString() << -1;
    QTest::newRow("unreadable seed") << one << bob << Remembered::NotHex << R::Reset << QString() << -1;
    QTest::newRow("unknown user") << one << QStringLiteral("ghost") << Remembered::BobsToken << R::Reset
                                  << QString() << -1;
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
    const QSqlDatabase db = m_fixture->db();
    const QString key = ScrambleKeys::login();
    // Token cases call remember so that a real hash exists in the database. The other cases write
    // pw by hand; BobsTokenHash first remembers, then overwrites pw with that hash, scrambled.
    switch (remembered) {
    case Remembered::Absent:
        break;
    case Remembered::BobsToken:
        QVERIFY(AutoLogin::remember(db, conf, 5, QStringLiteral("bob")));
        break;
    case Remembered::AdminsToken:
        QVERIFY(AutoLogin::remember(db, conf, 0, QStringLiteral("admin")));
        break;
    case Remembered::BobsHash:
        conf.writeString(other, QStringLiteral("pw"), scrambleText(m_fixture->passwd(5), key));
        break;
    case Remembered::BobsTokenHash: {
        QVERIFY(AutoLogin::remember(db, conf, 5, QStringLiteral("bob")));
        conf.writeString(other, QStringLiteral("pw"), scrambleText(tokenHash(5), key));
        break;
    }
    case Remembered::BobsPassword:
        conf.writeString(other, QStringLiteral("pw"), scrambleText(QStringLiteral("secret"), key));
        break;
    case Remembered::NotHex:
        conf.writeString(other, QStringLiteral("pw"), QStringLiteral("5A3CXZ"));
        break;
    }
    // The two keys are written after pw, so the case's values replace whatever the setup above
    // left in them.
    if (autoLogin.isEmpty())
        conf.deleteKey(other, QStringLiteral("AutoLogin"));
    else
        conf.writeString(other, QStringLiteral("AutoLogin"), autoLogin);
    if (loginUser.isEmpty())
        conf.deleteKey(other, QStringLiteral("LoginUser"));
    else
        conf.writeString(other, QStringLiteral("LoginUser"), loginUser);
    // Saved so the check below can confirm that a result other than Reset leaves pw untouched.
    const QString before = conf.readString(other, QStringLiteral("pw"));

    QCOMPARE(AutoLogin::tryLogin(db, conf), result);
    QCOMPARE(LoginSession::current().userName, sessionName);
    QCOMPARE(LoginSession::current().userId, sessionId);

    IniFile reread(conf.path());
    // A reset writes the defaults; when bob was named, his stored token hash must also be gone.
    if (result == AutoLogin::Result::Reset) {
        QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), QStringLiteral("0"));
        QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("admin"));
        // A token presented for an account and not matching is revoked.
        if (loginUser.trimmed() == QLatin1String("bob"))
            QVERIFY(tokenHash(5).isEmpty());
    } else {
        // NotEnabled and LoggedIn leave AutoLogin and pw exactly as they were.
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
    // The default -1 keeps a missing key from passing as 0.
    QCOMPARE(reread.readInteger(other, QStringLiteral("AutoLogin"), -1), 0);
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("admin"));
    const QString pw = reread.readString(other, QStringLiteral("pw"));
    // After a reset pw is exactly two uppercase hex digits and unscrambles to empty, so the empty
    // text is stored in scrambled form rather than the key being removed.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{2}$")).match(pw).hasMatch(), qPrintable(pw));
    QCOMPARE(unscrambleText(pw, ScrambleKeys::login()), QString());
}

void TestAutoLogin::rememberKeepsARandomTokenNotThePassword()
{
    IniFile& conf = m_fixture->conf();
    LoginController controller(m_fixture->db(), conf);
    QCOMPARE(controller.submit(QStringLiteral("bob"), QStringLiteral("secret"), true),
             LoginController::Outcome::LoggedIn);

    IniFile reread(conf.path());
    QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), QStringLiteral("1"));
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("bob"));
    const QString token = rememberedToken();
    // The token is 64 lowercase hex characters and does not appear in bob's stored password hash;
    // the database keeps LoginToken::hashOf of it, not the token itself.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch(), qPrintable(token));
    QVERIFY(!m_fixture->passwd(5).contains(token));
    QCOMPARE(tokenHash(5), LoginToken::hashOf(token));
    QVERIFY(tokenHash(5) != token);

    // The next start logs bob in with it.
    LoginSession::current() = LoginSession{};
    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), reread), AutoLogin::Result::LoggedIn);
    QCOMPARE(LoginSession::current().userName, QStringLiteral("bob"));

    // Remembering again replaces the token; the first one no longer works.
    const QByteArray firstConf = [&] {
        QFile f(conf.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(AutoLogin::remember(m_fixture->db(), conf, 5, QStringLiteral("bob")));
    QVERIFY(rememberedToken() != token);
    m_fixture->home().writeFile(QStringLiteral("old.ini"), firstConf);
    IniFile old(m_fixture->home().filePath(QStringLiteral("old.ini")));
    // Replaying the first token from old.ini gives Reset, because remembering again replaced the
    // hash in the database.
    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), old), AutoLogin::Result::Reset);
}

void TestAutoLogin::loginWithoutRememberingRevokesTheToken()
{
    IniFile& conf = m_fixture->conf();
    QVERIFY(AutoLogin::remember(m_fixture->db(), conf, 5, QStringLiteral("bob")));
    QVERIFY(!tokenHash(5).isEmpty());
    LoginController controller(m_fixture->db(), conf);
    QCOMPARE(controller.submit(QStringLiteral("bob"), QStringLiteral("secret"), false),
             LoginController::Outcome::LoggedIn);
    // Submitting with remembering off removes bob's stored token hash.
    QVERIFY(tokenHash(5).isEmpty());
}

void TestAutoLogin::passwordChangeEndsTheRememberedLogin()
{
    IniFile& conf = m_fixture->conf();
    LoginController controller(m_fixture->db(), conf);
    QCOMPARE(controller.submit(QStringLiteral("bob"), QStringLiteral("secret"), true),
             LoginController::Outcome::LoggedIn);
    // Even the same password again ends it.
    PasswordChange change(m_fixture->db(), conf);
    // Even when all three passwords are the same text the outcome is Changed, and bob's token hash
    // is removed.
    QCOMPARE(change.apply(5, QStringLiteral("secret"), QStringLiteral("secret"), QStringLiteral("secret")),
             PasswordChange::Outcome::Changed);
    QVERIFY(tokenHash(5).isEmpty());

    LoginSession::current() = LoginSession{};
    // The result is Reset rather than NotEnabled because conf.ini still enables auto-login with a
    // token that is no longer valid; tryLogin then writes AutoLogin 0.
    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), conf), AutoLogin::Result::Reset);
    QVERIFY(!LoginSession::current().isLoggedIn());
    QCOMPARE(IniFile(conf.path()).readString(other, QStringLiteral("AutoLogin")), QStringLiteral("0"));
}

void TestAutoLogin::unreadableDatabaseKeepsTheRememberedLogin()
{
    IniFile& conf = m_fixture->conf();
    QVERIFY(AutoLogin::remember(m_fixture->db(), conf, 5, QStringLiteral("bob")));
    const QString pw = conf.readString(other, QStringLiteral("pw"));
    // Dropping users makes the lookup fail. tryLogin then returns Unavailable and leaves
    // AutoLogin, LoginUser and pw exactly as written.
    m_fixture->exec(QStringLiteral("drop table users"));

    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), conf), AutoLogin::Result::Unavailable);
    IniFile reread(conf.path());
    QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), QStringLiteral("1"));
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("bob"));
    QCOMPARE(reread.readString(other, QStringLiteral("pw")), pw);
}

// A copy of conf.ini taken before the cancel (a backup) must not log in afterwards.
void TestAutoLogin::cancelEndsTheTokenEvenForACopyOfConf()
{
    IniFile& conf = m_fixture->conf();
    QVERIFY(AutoLogin::remember(m_fixture->db(), conf, 5, QStringLiteral("bob")));
    QVERIFY(QFile::copy(conf.path(), m_fixture->home().filePath(QStringLiteral("backup.ini"))));

    // Cancelling sets AutoLogin to 0, keeps LoginUser, empties the scrambled pw and removes the
    // hash from the database.
    QVERIFY(AutoLogin::cancel(m_fixture->db(), conf));

    IniFile reread(conf.path());
    QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), QStringLiteral("0"));
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("bob"));
    QCOMPARE(unscrambleText(reread.readString(other, QStringLiteral("pw")), ScrambleKeys::login()),
             QString());
    QVERIFY(tokenHash(5).isEmpty());
    // The reread file gives NotEnabled. The backup still enables auto-login, but its token's hash
    // is gone from the database, so it gives Reset and nobody is logged in.
    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), reread), AutoLogin::Result::NotEnabled);
    IniFile backup(m_fixture->home().filePath(QStringLiteral("backup.ini")));
    QCOMPARE(AutoLogin::tryLogin(m_fixture->db(), backup), AutoLogin::Result::Reset);
    QVERIFY(!LoginSession::current().isLoggedIn());
}

QTEST_GUILESS_MAIN(TestAutoLogin)
#include "tst_autologin.moc"
