/*
 * Tests the update helpers directly. UpdateCheck parses the version file, compares versions
 * ignoring case, and joins file names onto the update URL. UpdateInstall::swap moves a download
 * over the executable and keeps the replaced file at previousPath. The write and read helpers wrap
 * QFile, and read returns an empty array when the file cannot be opened.
 */
#include "maintenance/UpdateCheck.h"
#include "maintenance/UpdateInstall.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TestUpdateInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionFile_data();
    void versionFile();
    void swapKeepsThePreviousExecutable();
    void swapAcrossFileSystemsRestoresTheRunningExecutable();

private:
    static void write(const QString& path, const QByteArray& content);
    static QByteArray read(const QString& path);
};

void TestUpdateInstall::write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray TestUpdateInstall::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestUpdateInstall::versionFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("version"); // empty: unreadable
    // The first line is the version, trimmed of spaces and line breaks. An optional second line
    // must be a number. An empty file, or an empty first line, yields no version.
    QTest::newRow("version and number") << QByteArray("2.1.0\r\n17\r\n") << "2.1.0";
    QTest::newRow("version only") << QByteArray("2.1.0") << "2.1.0";
    QTest::newRow("trailing line break") << QByteArray(" 2.1.0 \n") << "2.1.0";
    QTest::newRow("not a number after it") << QByteArray("2.1.0\nabc\n") << "";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("empty first line") << QByteArray("\n2.1.0\n") << "";
}

void TestUpdateInstall::versionFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, version);
    const std::optional<QString> parsed = UpdateCheck::parseVersionFile(content);
    QCOMPARE(parsed.value_or(QString()), version);
    // Versions that differ only in case count as the same.
    QVERIFY(UpdateCheck::isSameVersion(QStringLiteral("1.2.0-Beta"), QStringLiteral("1.2.0-beta")));
    // fileUrl puts a slash between the base path and the name, so ".../up" plus "version.txt"
    // gives ".../up/version.txt".
    QCOMPARE(UpdateCheck::fileUrl(QUrl(QStringLiteral("http://h/up")), QStringLiteral("version.txt")),
             QUrl(QStringLiteral("http://h/up/version.txt")));
}

void TestUpdateInstall::swapKeepsThePreviousExecutable()
{
    QTemporaryDir dir;
    const QString executable = dir.filePath(QStringLiteral("velmora-sms"));
    const QString download = dir.filePath(QStringLiteral("VelmoraCrm.tmp"));
    write(executable, "old");
    // An earlier previous file already exists; after the swap it holds "old".
    write(UpdateInstall::previousPath(executable), "older");
    write(download, "new");
    QVERIFY(UpdateInstall::canReplace(executable));
    QVERIFY(UpdateInstall::swap(executable, download));
    QCOMPARE(read(executable), QByteArray("new"));
    QVERIFY(QFileInfo(executable).isExecutable());
    QCOMPARE(read(UpdateInstall::previousPath(executable)), QByteArray("old"));
    // The download is moved into place, not copied, so it no longer exists.
    QVERIFY(!QFile::exists(download));

    // Without a download nothing moves.
    QString error;
    // The download is gone now, so a second swap fails, sets an error, and leaves "new" in place.
    QVERIFY(!UpdateInstall::swap(executable, download, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(read(executable), QByteArray("new"));
}

void TestUpdateInstall::swapAcrossFileSystemsRestoresTheRunningExecutable()
{
    QTemporaryDir dir;
    // /dev/shm is used to find a second file system. The test is skipped when it is missing or
    // shares a device number (st_dev) with the temporary directory.
    QTemporaryDir other(QStringLiteral("/dev/shm/velmora-XXXXXX"));
    struct stat first
    {
    };
    struct stat second
    {
    };
    if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &first) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &second) != 0 || first.st_dev == second.st_dev)
        QSKIP("needs a second file system at /dev/shm");
    const QString executable = dir.filePath(QStringLiteral("velmora-sms"));
    const QString download = other.filePath(QStringLiteral("VelmoraCrm.tmp"));
    write(executable, "old");
    write(download, "new");
    QString error;
    // Across file systems the swap must fail, keep "old" as the executable, create no previous
    // file, and remove the download.
    QVERIFY(!UpdateInstall::swap(executable, download, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(read(executable), QByteArray("old"));
    QVERIFY(!QFile::exists(UpdateInstall::previousPath(executable)));
    QVERIFY(!QFile::exists(download));
}

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
