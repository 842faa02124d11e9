/*
 * Tests the static start-up helpers of StartupFiles against a throwaway home. writeVersionFile
 * replaces version.txt with the version and a newline. createDirectories makes the Config and log
 * folders and reports the first folder it cannot make in its error text. removeLeftoverExecutable
 * deletes the file named by the executable's path with "old" appended. The contents helper returns
 * a marker for a missing file, so a comparison fails visibly instead of matching an empty file.
 */
#include "TestHome.h"
#include "app/StartupFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestStartupFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionFileIsRewritten_data();
    void versionFileIsRewritten();
    void createsConfigAndLog();
    void folderThatCannotBeCreated_data();
    void folderThatCannotBeCreated();
    void removesLeftoverExecutable();

private:
    static QByteArray contents(const QString& path);
};

QByteArray TestStartupFiles::contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestStartupFiles::versionFileIsRewritten_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("version") << "1.0.0" << QByteArray("1.0.0\n");
    // An empty version still writes a lone newline, and the older, longer content is replaced
    // entirely, not overwritten in place.
    QTest::newRow("no version still writes a line") << QString() << QByteArray("\n");
}

void TestStartupFiles::versionFileIsRewritten()
{
    QFETCH(QString, version);
    QFETCH(QByteArray, expected);
    TestHome home;
    home.writeFile(QStringLiteral("version.txt"), "0.9.1\nan older, longer file\n");
    QVERIFY(StartupFiles::writeVersionFile(home.path(), version));
    QCOMPARE(contents(home.filePath(QStringLiteral("version.txt"))), expected);
}

void TestStartupFiles::createsConfigAndLog()
{
    TestHome home;
    QDir(home.path()).mkdir(QStringLiteral("log"));
    // An existing log folder with a file in it is accepted and left as it was.
    home.writeFile(QStringLiteral("log/import.txt"), "kept");
    QString error;
    QVERIFY(StartupFiles::createDirectories(home.path(), &error));
    QVERIFY(error.isEmpty());
    QVERIFY(QFileInfo(home.filePath(QStringLiteral("Config"))).isDir());
    QCOMPARE(contents(home.filePath(QStringLiteral("log/import.txt"))), QByteArray("kept"));
}

void TestStartupFiles::folderThatCannotBeCreated_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("configCreated");
    // Config is made before log. When Config is blocked nothing further is made, and when log is
    // blocked Config already exists. The expected error names the home path, then the folder with
    // a trailing slash.
    QTest::newRow("Config") << "Config"
                            << "Config/" << false;
    QTest::newRow("log") << "log"
                         << "log/" << true;
}

void TestStartupFiles::folderThatCannotBeCreated()
{
    QFETCH(QString, blocker);
    QFETCH(QString, folder);
    QFETCH(bool, configCreated);
    TestHome home;
    // A plain file of the same name stops the folder from being made, even for root.
    home.writeFile(blocker, "not a folder");
    QString error;
    QVERIFY(!StartupFiles::createDirectories(home.path(), &error));
    // The expected error is the fixed prefix, the home path, a slash, the folder with its trailing
    // slash and the fixed suffix.
    QCOMPARE(error, QStringLiteral("无法创建") + home.path() + u'/' + folder + QStringLiteral("目录"));
    QCOMPARE(QFileInfo(home.filePath(QStringLiteral("Config"))).isDir(), configCreated);
    if (!configCreated)
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("log"))));
}

void TestStartupFiles::removesLeftoverExecutable()
{
    TestHome home;
    const QString executable = home.filePath(QStringLiteral("velmora-sms"));
    home.writeFile(QStringLiteral("velmora-sms"), "current");
    home.writeFile(QStringLiteral("velmora-smsold"), "previous");
    // Only the file with the "old" suffix goes; the current executable beside it keeps its
    // contents.
    StartupFiles::removeLeftoverExecutable(executable);
    QVERIFY(!QFileInfo::exists(executable + QStringLiteral("old")));
    QCOMPARE(contents(executable), QByteArray("current"));
    // Nothing left over: nothing happens.
    StartupFiles::removeLeftoverExecutable(executable);
    QVERIFY(QFileInfo::exists(executable));
}

QTEST_GUILESS_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
