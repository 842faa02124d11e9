/*
 * Tests LoginController without any widgets. It covers listing user names, judging sequences of
 * login attempts, remembering a login in the ini file, reporting database failures, and upgrading
 * plain stored passwords to hashes. Each test starts with an empty global LoginSession and a fresh
 * fixture holding bob (7, "secret") and carol (3, "pass " with a trailing blank). The expectations
 * also assume an "admin" account with id 0 and an empty password. Results are judged by the
 * Outcome that submit returns, by LoginSession::current() afterwards, and by the conf file read
 * back from disk.
 */
#include "AuthFixture.h"
#include "auth/LoginController.h"
#include "auth/PasswordHash.h"
#include "core/LoginSession.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// One submit call and the outcome it must return; a data row holds a list of these, run in order.
struct Attempt
{
    QString name;
    QString password;
    LoginController::Outcome outcome;
};

} // namespace

// Needed so QList<Attempt> can be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Attempt>)

class TestLoginController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void userNamesInTableOrder();
    void attempts_data();
    void attempts();
    void rememberOnlyWhenAskedAndLoggedIn_data();
    void rememberOnlyWhenAskedAndLoggedIn();
    void missingTableIsReported();
    void closedDatabaseIsReported();
    void plainPasswordOfAnEarlierInstallation_data();
    void plainPasswordOfAnEarlierInstallation();

private:
    std::unique_ptr<AuthFixture> m_fixture;
};

void TestLoginController::init()
{
    // LoginSession::current() is global, so a login in one row would otherwise leak into the next.
    LoginSession::current() = LoginSession{};
    m_fixture = std::make_unique<AuthFixture>();
    m_fixture->addUser(7, QStringLiteral("bob"), QStringLiteral("secret"));
    m_fixture->addUser(3, QStringLiteral("carol"), QStringLiteral("pass ")); // set with a trailing blank
}

void TestLoginController::cleanup()
{
    m_fixture.reset();
}

void TestLoginController::userNamesInTableOrder()
{
    LoginController controller(m_fixture->db(), m_fixture->conf());
    // The expected order follows the ids (admin 0, carol 3, bob 7), not the order in which init
    // added bob and carol.
    QCOMPARE(controller.userNames(),
             (QStringList{QStringLiteral("admin"), QStringLiteral("carol"), QStringLiteral("bob")}));
}

void TestLoginController::attempts_data()
{
    QTest::addColumn<QList<Attempt>>("sequence");
    QTest::addColumn<QString>("sessionName"); // empty: nobody logged in
    // -1 is the userId of an empty session.
    QTest::addColumn<int>("sessionId");

    using O = LoginController::Outcome;
    const QString bob = QStringLiteral("bob");
    const QString wrong = QStringLiteral("wrong");
    const QString secret = QStringLiteral("secret");

    QTest::newRow("right at once") << QList<Attempt>{{bob, secret, O::LoggedIn}} << bob << 7;
    QTest::newRow("two wrong, then right") << QList<Attempt>{{bob, wrong, O::WrongPassword},
                                                             {bob, wrong, O::WrongPassword},
                                                             {bob, secret, O::LoggedIn}}
                                           << bob << 7;
    // The third wrong password returns TooManyAttempts instead of WrongPassword, and an empty
    // password counts as wrong.
    QTest::newRow("three wrong") << QList<Attempt>{{bob, wrong, O::WrongPassword},
                                                   {bob, QString(), O::WrongPassword},
                                                   {bob, wrong, O::TooManyAttempts}}
                                 << QString() << -1;
    // One counter is shared by all users: one wrong password each for bob, admin and carol makes
    // three.
    QTest::newRow("wrong passwords of different users add up")
            << QList<Attempt>{{bob, wrong, O::WrongPassword},
                              {QStringLiteral("admin"), wrong, O::WrongPassword},
                              {QStringLiteral("carol"), wrong, O::TooManyAttempts}}
            << QString() << -1;
    // Unknown names, including "Bob" since names are case-sensitive, leave the counter alone.
    // Bob's two wrong passwords are followed by a login, not a lockout.
    QTest::newRow("unknown names do not count")
            << QList<Attempt>{{QStringLiteral("ghost"), wrong, O::UnknownUser},
                              {bob, wrong, O::WrongPassword},
                              {QStringLiteral("Bob"), wrong, O::UnknownUser},
                              {bob, wrong, O::WrongPassword},
                              {QStringLiteral("ghost"), wrong, O::UnknownUser},
                              {bob, secret, O::LoggedIn}}
            << bob << 7;
    // Blank or null names return EmptyName and do not count either.
    QTest::newRow("blank names do not count") << QList<Attempt>{{QStringLiteral("   "), wrong, O::EmptyName},
                                                                {QString(), wrong, O::EmptyName},
                                                                {bob, wrong, O::WrongPassword},
                                                                {bob, wrong, O::WrongPassword},
                                                                {bob, secret, O::LoggedIn}}
                                              << bob << 7;
    QTest::newRow("name is trimmed") << QList<Attempt>{{QStringLiteral("  bob "), secret, O::LoggedIn}} << bob
                                     << 7;
    // Passwords are compared as typed, so a leading or trailing blank makes them wrong.
    QTest::newRow("password is not trimmed")
            << QList<Attempt>{{bob, QStringLiteral("secret "), O::WrongPassword},
                              {bob, QStringLiteral(" secret"), O::WrongPassword},
                              {bob, secret, O::LoggedIn}}
            << bob << 7;
    // Carol's password was set with a trailing blank, and only that exact text logs her in.
    QTest::newRow("blank kept in a password set with one")
            << QList<Attempt>{{QStringLiteral("carol"), QStringLiteral("pass"), O::WrongPassword},
                              {QStringLiteral("carol"), QStringLiteral("pass "), O::LoggedIn}}
            << QStringLiteral("carol") << 3;
    QTest::newRow("administrator as delivered, empty password")
            << QList<Attempt>{{QStringLiteral("admin"), QString(), O::LoggedIn}} << QStringLiteral("admin")
            << 0;
    // A single blank is not the empty password.
    QTest::newRow("administrator as delivered, blank is not empty")
            << QList<Attempt>{{QStringLiteral("admin"), QStringLiteral(" "), O::WrongPassword},
                              {QStringLiteral("admin"), QString(), O::LoggedIn}}
            << QStringLiteral("admin") << 0;
}

void TestLoginController::attempts()
{
    QFETCH(QList<Attempt>, sequence);
    QFETCH(QString, sessionName);
    QFETCH(int, sessionId);

    LoginController controller(m_fixture->db(), m_fixture->conf());
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const Attempt& attempt = sequence.at(i);
        // Checked in order, because each outcome depends on the counter left by the attempts
        // before it.
        QCOMPARE(controller.submit(attempt.name, attempt.password, false), attempt.outcome);
    }
    QCOMPARE(LoginSession::current().userName, sessionName);
    QCOMPARE(LoginSession::current().userId, sessionId);
    // Nothing is remembered when remember is false, so no "other" section may be written.
    QVERIFY(!IniFile(m_fixture->conf().path()).sectionExists(QStringLiteral("other")));
}

void TestLoginController::rememberOnlyWhenAskedAndLoggedIn_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("written");

    QTest::newRow("logged in, remembered") << QStringLiteral("secret") << true << true;
    QTest::newRow("logged in, not asked") << QStringLiteral("secret") << false << false;
    // A wrong password writes nothing even when remembering was asked for.
    QTest::newRow("wrong password") << QStringLiteral("wrong") << true << false;
}

void TestLoginController::rememberOnlyWhenAskedAndLoggedIn()
{
    QFETCH(QString, password);
    QFETCH(bool, remember);
    QFETCH(bool, written);

    LoginController controller(m_fixture->db(), m_fixture->conf());
    // The padded name shows that the remembered LoginUser is the trimmed name.
    controller.submit(QStringLiteral(" bob "), password, remember);

    IniFile reread(m_fixture->conf().path());
    QCOMPARE(reread.readString(QStringLiteral("other"), QStringLiteral("AutoLogin")),
             written ? QStringLiteral("1") : QString());
    QCOMPARE(reread.readString(QStringLiteral("other"), QStringLiteral("LoginUser")),
             written ? QStringLiteral("bob") : QString());
    QFile file(reread.path());
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Whatever happens, the typed password must not appear in plain text in the conf file.
    QVERIFY(!content.contains(password.toUtf8()));
}

void TestLoginController::missingTableIsReported()
{
    // Without the users table, no names are listed, an error text is set, and submit returns
    // DatabaseError.
    m_fixture->exec(QStringLiteral("drop table users"));
    LoginController controller(m_fixture->db(), m_fixture->conf());
    QVERIFY(controller.userNames().isEmpty());
    QVERIFY(!controller.errorText().isEmpty());
    QCOMPARE(controller.submit(QStringLiteral("bob"), QStringLiteral("secret"), false),
             LoginController::Outcome::DatabaseError);
    // A database error is not counted as a wrong attempt.
    QCOMPARE(controller.attempts(), 0);
}

// A database that could not be opened gives a closed connection: the login window
// must say so rather than offer an empty list of names.
void TestLoginController::closedDatabaseIsReported()
{
    // QSqlDatabase copies share one connection, so closing this copy closes the fixture's
    // connection too.
    QSqlDatabase db = m_fixture->db();
    db.close();
    LoginController controller(db, m_fixture->conf());
    QVERIFY(controller.userNames().isEmpty());
    QVERIFY(!controller.errorText().isEmpty());
    QCOMPARE(controller.submit(QStringLiteral("bob"), QStringLiteral("secret"), false),
             LoginController::Outcome::DatabaseError);
}

// Users.passwd of an earlier installation may still hold the password itself: it is
// compared exactly, as typed, and replaced by its hash at the first login.
void TestLoginController::plainPasswordOfAnEarlierInstallation_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<LoginController::Outcome>("outcome");
    using O = LoginController::Outcome;
    QTest::newRow("same text") << QStringLiteral("old pw") << QStringLiteral("old pw") << O::LoggedIn;
    QTest::newRow("chinese") << QStringLiteral("密码") << QStringLiteral("密码") << O::LoggedIn;
    // The plain comparison is case-sensitive.
    QTest::newRow("other case") << QStringLiteral("old pw") << QStringLiteral("Old pw") << O::WrongPassword;
    QTest::newRow("trailing blank typed")
            << QStringLiteral("old pw") << QStringLiteral("old pw ") << O::WrongPassword;
}

void TestLoginController::plainPasswordOfAnEarlierInstallation()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(LoginController::Outcome, outcome);
    QSqlQuery query(m_fixture->db());
    // Replaces bob's hash with a plain stored value.
    query.prepare(QStringLiteral("update users set passwd = :pw where user_id = 7"));
    query.bindValue(QStringLiteral(":pw"), stored);
    QVERIFY(query.exec());

    LoginController controller(m_fixture->db(), m_fixture->conf());
    QCOMPARE(controller.submit(QStringLiteral("bob"), typed, false), outcome);
    const QString after = m_fixture->passwd(7);
    if (outcome == LoginController::Outcome::LoggedIn) {
        // A successful login rewrites the plain value as a hash of what was typed.
        QVERIFY(PasswordHash::isHash(after));
        QVERIFY(PasswordHash::verify(after, typed));
        // And the next login goes through the hash.
        LoginController again(m_fixture->db(), m_fixture->conf());
        QCOMPARE(again.submit(QStringLiteral("bob"), typed, false), outcome);
    } else {
        // A failed login leaves the plain value untouched.
        QCOMPARE(after, stored);
    }
}

// Runs with a QCoreApplication only, since no widget is created.
QTEST_GUILESS_MAIN(TestLoginController)
#include "tst_logincontroller.moc"
