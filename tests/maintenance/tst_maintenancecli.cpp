/*
 * Runs the command-line tool through CliRun against a temporary home and checks its exit code,
 * standard output and standard error, then the files it leaves. Backup must create a file, refuse
 * an existing one without --overwrite, and restore must bring it back. Restore must refuse while
 * the single-instance lock is held, and must refuse a file that is not a database. Update keygen
 * and sign must produce a key and signature that UpdateSignature accepts. Update check queries a
 * test server on its own thread and reports the server version, the running version and whether an
 * update is offered.
 */
#include "CliRun.h"
#include "DatabaseFiles.h"
#include "TestHome.h"
#include "UpdateTestServer.h"
#include "app/SingleInstance.h"
#include "core/AppConfig.h"
#include "db/ProgramDatabase.h"
#include "maintenance/DatabaseRestore.h"
#include "maintenance/UpdateSignature.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

// velmora-cli backup, restore and update, run as a user runs them.
class TestMaintenanceCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupThenRestore();
    void restoreRefusesWhileTheProgramRuns();
    void restoreRefusesAnInvalidFile();
    void publisherSignsWhatTheProgramAccepts();
    void checkTellsWhetherAnUpdateIsOffered_data();
    void checkTellsWhetherAnUpdateIsOffered();
};

void TestMaintenanceCli::backupThenRestore()
{
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    const QString live = ProgramDatabase::filePath(home.path());
    const QString backup = home.filePath(QStringLiteral("saved.db"));

    CliRun run = CliRun::run({QStringLiteral("backup"), backup}, home.path());
    QCOMPARE(run.exitCode, 0);
    // The output is one line: the message, a tab and the backup path.
    QCOMPARE(run.out, QStringLiteral("备份成功！\t%1\n").arg(backup));
    QCOMPARE(DatabaseFiles::markers(backup), QStringList{QStringLiteral("live")});
    // An existing file is only replaced when asked to.
    run = CliRun::run({QStringLiteral("backup"), backup}, home.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral("文件已经存在")));
    QCOMPARE(CliRun::run({QStringLiteral("backup"), backup, QStringLiteral("--overwrite")}, home.path())
                     .exitCode,
             0);

    // The live database gets one more row, so after the restore it holds only the backed-up marker
    // again. The kept previous database holds two rows.
    DatabaseFiles::addRows(live, 1);
    run = CliRun::run({QStringLiteral("restore"), backup}, home.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(DatabaseFiles::markers(live), QStringList{QStringLiteral("live")});
    QCOMPARE(DatabaseFiles::markers(DatabaseRestore::beforeRestorePath(home.path())).size(), 2);
}

void TestMaintenanceCli::restoreRefusesWhileTheProgramRuns()
{
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    const QString backup = home.filePath(QStringLiteral("saved.db"));
    DatabaseFiles::create(backup, QStringLiteral("backup"));
    SingleInstance program(home.path());
    // Holding the single-instance lock here stands for a running program, so restore must exit
    // with 1 and leave the live file alone.
    QVERIFY(program.acquire());

    const CliRun run = CliRun::run({QStringLiteral("restore"), backup}, home.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral("程序正在使用数据库")));
    QCOMPARE(DatabaseFiles::markers(ProgramDatabase::filePath(home.path())),
             QStringList{QStringLiteral("live")});
}

void TestMaintenanceCli::restoreRefusesAnInvalidFile()
{
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    home.writeFile(QStringLiteral("saved.db"), "not a database");
    const CliRun run =
            CliRun::run({QStringLiteral("restore"), home.filePath(QStringLiteral("saved.db"))}, home.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral("恢复失败，所选文件不是有效的备份文件！")));
    QCOMPARE(DatabaseFiles::markers(ProgramDatabase::filePath(home.path())),
             QStringList{QStringLiteral("live")});
}

void TestMaintenanceCli::publisherSignsWhatTheProgramAccepts()
{
    TestHome home;
    const QString key = home.filePath(QStringLiteral("update.key"));
    CliRun run = CliRun::run(
            {QStringLiteral("update"), QStringLiteral("keygen"), QStringLiteral("--key"), key}, home.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("publicKey\t")));
    // The key is the text after the first tab, with the trailing newline trimmed.
    const QByteArray publicKey = run.out.section(u'\t', 1).trimmed().toLatin1();
    QVERIFY(UpdateSignature::isPublicKey(publicKey));
    // The secret key file must not be readable by group or others.
    QCOMPARE(QFileInfo(key).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // A key is never overwritten.
    QCOMPARE(CliRun::run({QStringLiteral("update"), QStringLiteral("keygen"), QStringLiteral("--key"), key},
                         home.path())
                     .exitCode,
             1);

    home.writeFile(QStringLiteral("VelmoraCrm.rar"), "the new executable");
    const QString executable = home.filePath(QStringLiteral("VelmoraCrm.rar"));
    run = CliRun::run(
            {QStringLiteral("update"), QStringLiteral("sign"), executable, QStringLiteral("--key"), key},
            home.path());
    QCOMPARE(run.exitCode, 0);
    QFile signature(executable + QStringLiteral(".sig"));
    QVERIFY(signature.open(QIODevice::ReadOnly));
    // sign writes the signature beside the file with ".sig" appended. The key printed by keygen
    // must verify it.
    QVERIFY(UpdateSignature::verifyFile(executable, signature.readAll(), publicKey));
}

void TestMaintenanceCli::checkTellsWhetherAnUpdateIsOffered_data()
{
    QTest::addColumn<QString>("serverVersion");
    QTest::addColumn<QString>("answer");
    // The compiled version in upper case, so reporting "none" means the version comparison ignores
    // case.
    QTest::newRow("same") << AppConfig::compiledFileVersion().toUpper() << "none";
    QTest::newRow("other") << "9.9.9"
                           << "offered";
}

void TestMaintenanceCli::checkTellsWhetherAnUpdateIsOffered()
{
    QFETCH(QString, serverVersion);
    QFETCH(QString, answer);
    // The server answers on a thread of its own while this one waits for velmora-cli.
    QThread serverThread;
    serverThread.start();
    QObject context;
    context.moveToThread(&serverThread);
    std::unique_ptr<UpdateTestServer> server;
    QMetaObject::invokeMethod(
            &context,
            [&] {
                server = std::make_unique<UpdateTestServer>();
                server->publish(QStringLiteral("version.txt"), serverVersion.toUtf8() + "\n3\n");
            },
            Qt::BlockingQueuedConnection);
    TestHome home;
    // conf.ini points the update address at the loopback server.
    home.writeFile(QStringLiteral("conf.ini"),
                   "[update]\nupdateaddr=" + server->address().toEncoded() + '\n');

    const CliRun run = CliRun::run({QStringLiteral("update"), QStringLiteral("check")}, home.path());
    QMetaObject::invokeMethod(
            &context, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    QCOMPARE(run.exitCode, 0);
    // Three tab-separated lines: the version as published, the compiled running version, and
    // "none" or "offered".
    QCOMPARE(run.out, QStringLiteral("server\t%1\nrunning\t%2\nupdate\t%3\n")
                              .arg(serverVersion, AppConfig::compiledFileVersion(), answer));
}

QTEST_GUILESS_MAIN(TestMaintenanceCli)
#include "tst_maintenancecli.moc"
