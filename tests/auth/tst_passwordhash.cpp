/*
 * Checks PasswordHash::verify against a table of stored values and typed texts. Also checks that
 * PasswordHash::hash adds a salt, uses the argon2id prefix and follows the global cost setting.
 * The table's hashes are made fresh in verify_data, so each run compares against new salts. The
 * rows require that an empty stored value means no password is set. A stored hash is checked
 * exactly, with no trimming or case folding, and a value stored in clear is compared exactly.
 */
#include "auth/PasswordHash.h"

#include <QTest>

class TestPasswordHash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verify_data();
    void verify();
    void hashIsSaltedAndHidesThePassword();
    void costIsInteractiveUnlessLowered();
};

void TestPasswordHash::verify_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    const QString secret = PasswordHash::hash(QStringLiteral("secret"));
    const QString blanks = PasswordHash::hash(QStringLiteral("pass "));
    const QString chinese = PasswordHash::hash(QStringLiteral("密码123"));
    const QString emptyHash = PasswordHash::hash(QString());

    // An empty stored value matches only empty typed text, not blanks.
    QTest::newRow("nothing set, empty typed") << QString() << QString() << true;
    QTest::newRow("nothing set, blank typed") << QString() << QStringLiteral(" ") << false;
    QTest::newRow("nothing set, password typed") << QString() << QStringLiteral("secret") << false;
    QTest::newRow("right password") << secret << QStringLiteral("secret") << true;
    QTest::newRow("trailing blank is part of the password") << secret << QStringLiteral("secret ") << false;
    QTest::newRow("case matters") << secret << QStringLiteral("Secret") << false;
    QTest::newRow("empty typed for a set password") << secret << QString() << false;
    QTest::newRow("stored with a blank, typed with it") << blanks << QStringLiteral("pass ") << true;
    QTest::newRow("stored with a blank, typed without") << blanks << QStringLiteral("pass") << false;
    QTest::newRow("chinese password") << chinese << QStringLiteral("密码123") << true;
    // The empty password can also be hashed. That hash differs from storing nothing, yet it still
    // matches only empty text.
    QTest::newRow("hash of the empty password") << emptyHash << QString() << true;
    QTest::newRow("hash of the empty password, text typed") << emptyHash << QStringLiteral("x") << false;
    // Databases of earlier installations kept passwords in clear, compared exactly.
    QTest::newRow("clear text stored") << QStringLiteral("secret") << QStringLiteral("secret") << true;
    QTest::newRow("clear text stored, other typed")
            << QStringLiteral("secret") << QStringLiteral("Secret") << false;
    QTest::newRow("clear text stored, blank added")
            << QStringLiteral("secret") << QStringLiteral("secret ") << false;
    // Typing the hash itself must not match an entry stored in clear.
    QTest::newRow("clear text stored, hash typed") << QStringLiteral("secret") << secret << false;
    // With four characters cut off a valid hash, verify must fail rather than match.
    QTest::newRow("damaged hash") << secret.left(secret.size() - 4) << QStringLiteral("secret") << false;
}

void TestPasswordHash::verify()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QCOMPARE(PasswordHash::verify(stored, typed), matches);
}

void TestPasswordHash::hashIsSaltedAndHidesThePassword()
{
    const QString first = PasswordHash::hash(QStringLiteral("secret"));
    const QString second = PasswordHash::hash(QStringLiteral("secret"));
    QVERIFY(first.startsWith(QStringLiteral("$argon2id$")));
    // Equal passwords give different hashes, so each call uses a new random salt.
    QVERIFY(first != second);
    QVERIFY(!first.contains(QStringLiteral("secret")));
}

// The program keeps libsodium's interactive cost; only tests lower it, and a hash
// made at either cost is read by verify().
void TestPasswordHash::costIsInteractiveUnlessLowered()
{
    QCOMPARE(PasswordHash::cost(), PasswordHash::Cost::Interactive);
    const QString interactive = PasswordHash::hash(QStringLiteral("secret"));
    QVERIFY2(interactive.contains(QStringLiteral("$m=65536,t=2,")), qPrintable(interactive));

    PasswordHash::setCost(PasswordHash::Cost::Minimum);
    const QString cheap = PasswordHash::hash(QStringLiteral("secret"));
    // The cost is restored before the checks below, so a failing check cannot leave the cheap cost
    // set for later tests.
    PasswordHash::setCost(PasswordHash::Cost::Interactive);
    QVERIFY2(cheap.contains(QStringLiteral("$m=8,t=1,")), qPrintable(cheap));
    // The cheap hash still verifies after the cost was reset. So verify takes the cost from the
    // stored text, not from the current setting.
    QVERIFY(PasswordHash::verify(cheap, QStringLiteral("secret")));
    QVERIFY(PasswordHash::verify(interactive, QStringLiteral("secret")));
    QVERIFY(!PasswordHash::verify(cheap, QStringLiteral("secreT")));
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
