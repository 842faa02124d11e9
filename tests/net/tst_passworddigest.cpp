/*
 * Checks PasswordDigest::of against fixed 32-digit hex digests. Blanks around the text are trimmed
 * but inner blanks are kept, Chinese text is encoded as GBK before hashing, and a null string has
 * a digest of its own.
 */
#include "net/PasswordDigest.h"

#include <QTest>

class TestPasswordDigest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digest_data();
    void digest();
};

void TestPasswordDigest::digest_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    QTest::newRow("ascii") << QStringLiteral("secret") << QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");
    // The padded row, with spaces and a tab, must give the same digest as the plain "secret" row,
    // so trimming covers tabs too.
    QTest::newRow("blanks around are trimmed")
            << QStringLiteral("  secret \t") << QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");
    // Inner blanks are part of the password, so this row gives a different digest.
    QTest::newRow("inner blank kept")
            << QStringLiteral("sec ret") << QStringLiteral("d43517715f4eb300c88312b4e4d7a51b");
    // The Chinese text is hashed in GBK, not UTF-8 (a8105204…).
    QTest::newRow("GBK") << QStringLiteral("密码") << QStringLiteral("d2293e30f0c964c5f6242486aa8a483c");
    QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
}

void TestPasswordDigest::digest()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);
    // Every row is a plain equality check of the lowercase hex text returned by of().
    QCOMPARE(PasswordDigest::of(password), digest);
}

QTEST_GUILESS_MAIN(TestPasswordDigest)
#include "tst_passworddigest.moc"
