/*
 * Checks UpdateSignature. generateKeyPair makes a key pair, signFile with the secret key gives a
 * 64-byte signature, and verifyFile accepts only the exact signed bytes checked with the matching
 * public key and a whole signature. It also checks that AppConfig's built-in update key passes
 * isPublicKey. The test object uses one temporary directory, and write() overwrites files by name
 * and returns their path.
 */
#include "core/AppConfig.h"
#include "maintenance/UpdateSignature.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestUpdateSignature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheSignedBytesVerify_data();
    void onlyTheSignedBytesVerify();
    void signingNeedsASecretKey();
    void builtInUpdateKeyIsAPublicKey();

private:
    QString write(const QString& name, const QByteArray& content) const;
    QTemporaryDir m_dir;
};

QString TestUpdateSignature::write(const QString& name, const QByteArray& content) const
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

void TestUpdateSignature::onlyTheSignedBytesVerify_data()
{
    QTest::addColumn<QByteArray>("checked");
    // With keyKind 2, a fixed string that isPublicKey must reject is used.
    QTest::addColumn<int>("keyKind"); // 0 the signer's, 1 another pair's, 2 not a key
    // This is the number of bytes chopped from the end of the signature before checking.
    QTest::addColumn<int>("signatureCut");
    QTest::addColumn<bool>("verifies");
    const QByteArray signedBytes = "the new executable";
    QTest::newRow("signed file") << signedBytes << 0 << 0 << true;
    QTest::newRow("one byte more") << signedBytes + "!" << 0 << 0 << false;
    QTest::newRow("cut short") << signedBytes.chopped(1) << 0 << 0 << false;
    QTest::newRow("another key") << signedBytes << 1 << 0 << false;
    QTest::newRow("malformed key") << signedBytes << 2 << 0 << false;
    QTest::newRow("short signature") << signedBytes << 0 << 1 << false;
}

void TestUpdateSignature::onlyTheSignedBytesVerify()
{
    QFETCH(QByteArray, checked);
    QFETCH(int, keyKind);
    QFETCH(int, signatureCut);
    QFETCH(bool, verifies);
    const UpdateSignature::KeyPair signer = UpdateSignature::generateKeyPair();
    // Each row signs the same bytes under a fresh key pair, and then checks the row's content
    // against that signature.
    const QByteArray signature = UpdateSignature::signFile(
            write(QStringLiteral("signed"), "the new executable"), signer.secretKey);
    QCOMPARE(signature.size(), 64);
    const QByteArray key = keyKind == 0   ? signer.publicKey
                           : keyKind == 1 ? UpdateSignature::generateKeyPair().publicKey
                                          : QByteArray("bm90IGEga2V5");
    QCOMPARE(UpdateSignature::isPublicKey(key), keyKind != 2);
    // Verification succeeds only for row 0: same bytes, the signer's key, and an uncut signature.
    QCOMPARE(UpdateSignature::verifyFile(write(QStringLiteral("checked"), checked),
                                         signature.chopped(signatureCut), key),
             verifies);
}

void TestUpdateSignature::signingNeedsASecretKey()
{
    const UpdateSignature::KeyPair pair = UpdateSignature::generateKeyPair();
    const QString file = write(QStringLiteral("file"), "content");
    QString error;
    // Passing the public key where the secret key belongs yields an empty signature and an error
    // text.
    QVERIFY(UpdateSignature::signFile(file, pair.publicKey, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // Signing a file that does not exist also yields an empty result.
    QVERIFY(UpdateSignature::signFile(m_dir.filePath(QStringLiteral("missing")), pair.secretKey, &error)
                    .isEmpty());
    // A valid signature of another file does not verify a path that does not exist.
    QVERIFY(!UpdateSignature::verifyFile(m_dir.filePath(QStringLiteral("missing")),
                                         UpdateSignature::signFile(file, pair.secretKey), pair.publicKey));
}

void TestUpdateSignature::builtInUpdateKeyIsAPublicKey()
{
    QVERIFY(UpdateSignature::isPublicKey(AppConfig().updatePublicKey()));
}

QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "tst_updatesignature.moc"
