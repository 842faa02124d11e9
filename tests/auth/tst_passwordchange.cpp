/*
 * Drives PasswordChange::apply against a fresh AuthFixture for each test. The fixture holds the
 * administrator (id 0) and the users bob (4) and carol (6). Each check looks at both the returned
 * outcome and the value the fixture stores afterwards. The stored value is checked with
 * PasswordHash::verify, so each data row names the typed password that must match afterwards and
 * the one that must not. Other tests check the pwflag hint in the fixture's ini file and in the
 * global AppConfig, and cover a refused write and a missing account.
 */
#include "AuthFixture.h"
#include "auth/PasswordChange.h"
#include "auth/PasswordHash.h"
#include "core/AppConfig.h"

#include <QTest>
#include <memory>

class TestPasswordChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void apply_data();
    void apply();
    void administratorClearsTheHint_data();
    void administratorClearsTheHint();
    void failingUpdateChangesNothing();
    void missingAccountIsAFailure();

private:
    std::unique_ptr<AuthFixture> m_fixture;
};

void TestPasswordChange::init()
{
    m_fixture = std::make_unique<AuthFixture>();
    m_fixture->addUser(4, QStringLiteral("bob"), QStringLiteral("secret"));
    m_fixture->addUser(6, QStringLiteral("carol"), QStringLiteral("pass ")); // set with a trailing blank
    // AppConfig::current() is shared across tests, so the hint is reset to 1 here. The hint tests
    // expect it to stay 1 unless an administrator's change succeeds.
    AppConfig::current().setPwflag(1);
}

void TestPasswordChange::cleanup()
{
    m_fixture.reset();
}

void TestPasswordChange::apply_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<PasswordChange::Outcome>("outcome");
    QTest::addColumn<QString>("loginPassword"); // the password that matches afterwards
    // For rows that fail, refusedPassword is the attempted new password, so its not matching
    // proves nothing was written.
    QTest::addColumn<QString>("refusedPassword");

    using O = PasswordChange::Outcome;
    QTest::newRow("changed") << 4 << QStringLiteral("secret") << QStringLiteral("n3w")
                             << QStringLiteral("n3w") << O::Changed << QStringLiteral("n3w")
                             << QStringLiteral("secret");
    // Together with the carol row below, these outcomes require the old password to be accepted
    // both trimmed, as here, and exactly as typed, since carol's stored password keeps its
    // trailing blank.
    QTest::newRow("old password compared trimmed")
            << 4 << QStringLiteral("  secret ") << QStringLiteral("n3w") << QStringLiteral("n3w")
            << O::Changed << QStringLiteral("n3w") << QStringLiteral("secret");
    // The new password and its confirmation are trimmed before they are compared and stored. ' n3w
    // ' and 'n3w  ' both become 'n3w', so the untrimmed text no longer matches.
    QTest::newRow("new password stored trimmed")
            << 4 << QStringLiteral("secret") << QStringLiteral(" n3w ") << QStringLiteral("n3w  ")
            << O::Changed << QStringLiteral("n3w") << QStringLiteral(" n3w ");
    QTest::newRow("wrong old password")
            << 4 << QStringLiteral("secrets") << QStringLiteral("n3w") << QStringLiteral("n3w")
            << O::WrongOldPassword << QStringLiteral("secret") << QStringLiteral("n3w");
    QTest::newRow("confirmation differs")
            << 4 << QStringLiteral("secret") << QStringLiteral("n3w") << QStringLiteral("n3W") << O::Mismatch
            << QStringLiteral("secret") << QStringLiteral("n3w");
    // Both checks would fail here; the old password is checked first, so its outcome is the one
    // reported.
    QTest::newRow("wrong old password is found before the mismatch")
            << 4 << QStringLiteral("nope") << QStringLiteral("a") << QStringLiteral("b")
            << O::WrongOldPassword << QStringLiteral("secret") << QStringLiteral("a");
    QTest::newRow("password set with a blank, typed as set")
            << 6 << QStringLiteral("pass ") << QStringLiteral("n3w") << QStringLiteral("n3w") << O::Changed
            << QStringLiteral("n3w") << QStringLiteral("pass ");
    // The administrator as delivered has no password, so an empty old password is accepted, and
    // afterwards the empty text must stop matching.
    QTest::newRow("administrator as delivered")
            << 0 << QString() << QStringLiteral("adm1n") << QStringLiteral("adm1n") << O::Changed
            << QStringLiteral("adm1n") << QString();
    QTest::newRow("administrator as delivered, blanks as old password")
            << 0 << QStringLiteral("   ") << QStringLiteral("adm1n") << QStringLiteral("adm1n") << O::Changed
            << QStringLiteral("adm1n") << QString();
    // ' ' and the null confirmation both trim to empty, so the change goes through. The stored
    // value is still an argon2id hash, checked in apply, and it matches only the empty text.
    QTest::newRow("back to the empty password")
            << 4 << QStringLiteral("secret") << QStringLiteral(" ") << QString() << O::Changed << QString()
            << QStringLiteral("secret");
}

void TestPasswordChange::apply()
{
    QFETCH(int, userId);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(PasswordChange::Outcome, outcome);
    QFETCH(QString, loginPassword);
    QFETCH(QString, refusedPassword);

    const QString before = m_fixture->passwd(userId);
    PasswordChange change(m_fixture->db(), m_fixture->conf());
    QCOMPARE(change.apply(userId, oldPassword, newPassword, confirmation), outcome);

    const QString stored = m_fixture->passwd(userId);
    // A successful change stores a fresh argon2id hash, never the clear text. Any other outcome
    // must leave the stored value exactly as it was.
    if (outcome == PasswordChange::Outcome::Changed)
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    else
        QCOMPARE(stored, before);
    QVERIFY(PasswordHash::verify(stored, loginPassword));
    QVERIFY(!PasswordHash::verify(stored, refusedPassword));
}

void TestPasswordChange::administratorClearsTheHint_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("oldPassword");
    // An empty written value marks rows where the file must not receive the value 0. inMemory is
    // the AppConfig value afterwards, where 1 is what init set.
    QTest::addColumn<QString>("written"); // pwflag in conf.ini afterwards
    QTest::addColumn<int>("inMemory");

    // Only a successful change by the administrator clears the hint, both in the file and in
    // memory.
    QTest::newRow("administrator") << 0 << QString() << QStringLiteral("0") << 0;
    QTest::newRow("other user") << 4 << QStringLiteral("secret") << QString() << 1;
    QTest::newRow("administrator, wrong old password") << 0 << QStringLiteral("x") << QString() << 1;
}

void TestPasswordChange::administratorClearsTheHint()
{
    QFETCH(int, userId);
    QFETCH(QString, oldPassword);
    QFETCH(QString, written);
    QFETCH(int, inMemory);

    PasswordChange change(m_fixture->db(), m_fixture->conf());
    change.apply(userId, oldPassword, QStringLiteral("n3w"), QStringLiteral("n3w"));

    QCOMPARE(IniFile(m_fixture->conf().path()).readString(QStringLiteral("other"), QStringLiteral("pwflag")),
             written);
    QCOMPARE(AppConfig::current().pwflag(), inMemory);
}

void TestPasswordChange::failingUpdateChangesNothing()
{
    const QString before = m_fixture->passwd(0);
    // With writes refused, the administrator's change fails. The hint must then stay untouched in
    // both places, so it is cleared only after the password update succeeds.
    m_fixture->refuseWrites();

    PasswordChange change(m_fixture->db(), m_fixture->conf());
    QCOMPARE(change.apply(0, QString(), QStringLiteral("n3w"), QStringLiteral("n3w")),
             PasswordChange::Outcome::Failed);
    QVERIFY(!change.errorText().isEmpty());
    QCOMPARE(m_fixture->passwd(0), before);
    QVERIFY(!IniFile(m_fixture->conf().path())
                     .valueExists(QStringLiteral("other"), QStringLiteral("pwflag")));
    QCOMPARE(AppConfig::current().pwflag(), 1);
}

void TestPasswordChange::missingAccountIsAFailure()
{
    // A "success" here would report a change that never happened.
    PasswordChange change(m_fixture->db(), m_fixture->conf());
    // No account in the fixture has id 99.
    QCOMPARE(change.apply(99, QString(), QStringLiteral("n3w"), QStringLiteral("n3w")),
             PasswordChange::Outcome::Failed);
}

QTEST_GUILESS_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
