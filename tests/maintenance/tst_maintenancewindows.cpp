/*
 * Drives the backup, restore and update windows through their buttons and through the main
 * window's maintenance menu, then checks the messages shown, the files left behind and whether the
 * program was told to end. In init a ScriptedDialogService scope is installed, so message boxes
 * and pickers take queued answers (pushAnswer, pushFileName) and record what they showed (shown,
 * texts, lastText); cleanup ends the scope and resets the Clock. TestHome and DatabaseFiles supply
 * the files, and each database carries a marker, so a test can tell after a copy whether a file
 * holds the live data or the backup. Updates run against UpdateFixture's local server. The restore
 * tests pass a pair of engine hooks and a quit callback; these only count calls or record the
 * thread they ran on.
 */
#include "DatabaseFiles.h"
#include "EngineTestDatabase.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "UpdateFixture.h"
#include "db/ProgramDatabase.h"
#include "engine/SmsEngine.h"
#include "maintenance/ui/BackupDialog.h"
#include "maintenance/ui/MaintenanceCommands.h"
#include "maintenance/ui/RestoreDialog.h"
#include "maintenance/ui/UpdateDialog.h"
#include "phone/PhoneConnections.h"
#include "util/Clock.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

// The three windows as the user works them, and the menu commands that open them.
class TestMaintenanceWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void backupProposesTodaysFileInTheBackupFolder();
    void backupAsksBeforeOverwriting_data();
    void backupAsksBeforeOverwriting();
    void failedBackupSaysWhy();
    void restoreNeedsASelectedFile();
    void restoreEndsTheProgramOnlyAfterSuccess_data();
    void restoreEndsTheProgramOnlyAfterSuccess();
    void updateInstallsAndEndsTheProgram();
    void updateOfTheSameVersionClosesTheWindow();
    void failedUpdateSaysWhy_data();
    void failedUpdateSaysWhy();
    void closingDuringTheDownloadAsksToCancel();
    void menuOpensTheWindows_data();
    void menuOpensTheWindows();
    void restoreFromTheMenuStopsTheEngineUntilItFails_data();
    void restoreFromTheMenuStopsTheEngineUntilItFails();

private:
    // This is shared by every test. init clears it before making the scope, so answers queued or
    // dialogs recorded in one test cannot leak into the next.
    ScriptedDialogService m_dialogs;
    // It is held by pointer so that each init can build a fresh scope over m_dialogs and cleanup
    // can end it before the Clock is reset.
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestMaintenanceWindows::init()
{
    // The queues must be cleared before the scope exists, so the new scope starts with no leftover
    // answers.
    m_dialogs.clear();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
}

void TestMaintenanceWindows::cleanup()
{
    m_scope.reset();
    // This undoes Clock::setFixed from any test that fixed the time, so later tests read the real
    // clock again.
    Clock::reset();
}

void TestMaintenanceWindows::backupProposesTodaysFileInTheBackupFolder()
{
    TestHome home;
    // The clock is fixed one minute before midnight. The proposed file name must still use that
    // day, which shows it comes from Clock and not from the system time.
    Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(23, 59)));
    const QString folder = home.filePath(QStringLiteral("backup"));
    BackupDialog window(ProgramDatabase::filePath(home.path()), folder);
    QCOMPARE(window.objectName(), QStringLiteral("TFrmBackup"));
    // Only the constructor has run at this point, so building the window is what leaves the backup
    // folder in place.
    QVERIFY(QFileInfo(folder).isDir());
    // The proposed path is the folder plus "calllog_", the clock's day in yyyy-MM-dd form, and
    // ".db".
    QCOMPARE(window.cxTe()->text(), folder + QStringLiteral("/calllog_2026-03-05.db"));

    // "浏览....": the chosen name gets the extension when it has none.
    m_dialogs.pushFileName(home.filePath(QStringLiteral("elsewhere/monday")));
    // The picker returns a name without a suffix, and the window appends ".db" to it.
    window.browseButton()->click();
    QCOMPARE(window.cxTe()->text(), home.filePath(QStringLiteral("elsewhere/monday.db")));
    // An empty name from the picker must leave the field holding the previous choice.
    m_dialogs.pushFileName(QString());
    window.browseButton()->click();
    QCOMPARE(window.cxTe()->text(), home.filePath(QStringLiteral("elsewhere/monday.db")));
}

void TestMaintenanceWindows::backupAsksBeforeOverwriting_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("no keeps the file") << QMessageBox::No;
    QTest::newRow("yes replaces it") << QMessageBox::Yes;
}

void TestMaintenanceWindows::backupAsksBeforeOverwriting()
{
    QFETCH(QMessageBox::StandardButton, answer);
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    // This file holds plain text, not a database, so markers reads it as "<unreadable>" until a
    // backup overwrites it.
    home.writeFile(QStringLiteral("backup/old.db"), "an older backup");
    BackupDialog window(ProgramDatabase::filePath(home.path()), home.filePath(QStringLiteral("backup")));
    window.show();
    window.cxTe()->setText(home.filePath(QStringLiteral("backup/old.db")));
    QSignalSpy finished(&window, &BackupDialog::backupFinished);
    // This queued answer is used by the overwrite question, which appears because old.db already
    // exists.
    m_dialogs.pushAnswer(answer);
    window.backupButton()->click();
    QCOMPARE(m_dialogs.shown().constFirst().text, QStringLiteral("文件已经存在，是否覆盖？"));
    QCOMPARE(m_dialogs.shown().constFirst().caption, QStringLiteral("提示"));
    if (answer == QMessageBox::No) {
        // After "No", the overwrite question is the only dialog, no backupFinished arrives, and
        // the file is still the old text.
        QCOMPARE(m_dialogs.shown().size(), 1);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(DatabaseFiles::markers(home.filePath(QStringLiteral("backup/old.db"))),
                 QStringList{QStringLiteral("<unreadable>")});
        return;
    }
    // After "Yes" the copy runs asynchronously: the window reports busy right after the click, and
    // the finished signal comes later through the event loop, hence QTRY.
    QVERIFY(window.busy());
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!window.busy());
    QCOMPARE(m_dialogs.lastText(), QStringLiteral("备份成功！"));
    QCOMPARE(m_dialogs.shown().constLast().caption, QStringLiteral("系统提示："));
    // The old file now holds a copy of the live database, tagged "live".
    QCOMPARE(DatabaseFiles::markers(home.filePath(QStringLiteral("backup/old.db"))),
             QStringList{QStringLiteral("live")});
    // A successful backup leaves the window open.
    QVERIFY(window.isVisible());
}

void TestMaintenanceWindows::failedBackupSaysWhy()
{
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    BackupDialog window(ProgramDatabase::filePath(home.path()), home.filePath(QStringLiteral("backup")));
    // None of the target's folders exist, so the copy must fail.
    window.cxTe()->setText(home.filePath(QStringLiteral("no/such/folder/x.db")));
    QSignalSpy finished(&window, &BackupDialog::backupFinished);
    window.backupButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    // The first argument of backupFinished is the success flag, and here it is false.
    QCOMPARE(finished.constFirst().constFirst().toBool(), false);
    QVERIFY(m_dialogs.lastText().startsWith(QStringLiteral("备份失败：")));
    // The text must be longer than the prefix, so some reason follows "备份失败：".
    QVERIFY(m_dialogs.lastText().size() > QStringLiteral("备份失败：").size());
}

void TestMaintenanceWindows::restoreNeedsASelectedFile()
{
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    const QString folder = home.filePath(QStringLiteral("backup"));
    DatabaseFiles::create(folder + QStringLiteral("/calllog_2026-01-02.db"), QStringLiteral("backup"));
    // The folder holds one .db backup and one .mdb file. The list must show only the .db file,
    // which gives a count of 1.
    home.writeFile(QStringLiteral("backup/calllog.mdb"), "Jet");
    int stops = 0;
    int quits = 0;
    // Arguments are the home path, the folder to list, a pair of engine hooks (only the first
    // counts calls here) and the quit callback.
    RestoreDialog window(home.path(), folder, {[&stops] { ++stops; }, {}}, [&quits] { ++quits; });
    QCOMPARE(window.objectName(), QStringLiteral("TFrmRestore"));
    QCOMPARE(window.fileList()->objectName(), QStringLiteral("FileListBox1"));
    QCOMPARE(window.cxTe()->text(), folder);
    QCOMPARE(window.fileList()->count(), 1);
    QCOMPARE(window.fileList()->item(0)->text(), QStringLiteral("calllog_2026-01-02.db"));

    // With no row selected, the restore refuses with a message, stays idle, and never calls the
    // stop hook.
    window.restoreButton()->click();
    QCOMPARE(m_dialogs.lastText(), QStringLiteral("请选择要恢复的备份文件！"));
    QCOMPARE(m_dialogs.shown().constLast().caption, QStringLiteral("系统提示："));
    QVERIFY(!window.busy());
    QCOMPARE(stops, 0);

    // "浏览": another folder, and its list.
    m_dialogs.pushFileName(home.path());
    // The picker's answer becomes the listed folder. The home folder yields an empty list, and the
    // live database stays untouched.
    window.browseButton()->click();
    QCOMPARE(window.cxTe()->text(), home.path());
    QCOMPARE(window.fileList()->count(), 0);
    QCOMPARE(DatabaseFiles::markers(ProgramDatabase::filePath(home.path())),
             QStringList{QStringLiteral("live")});
}

void TestMaintenanceWindows::restoreEndsTheProgramOnlyAfterSuccess_data()
{
    // An empty value means a real backup made by DatabaseFiles::create; otherwise these raw bytes
    // are written as the chosen file.
    QTest::addColumn<QByteArray>("chosen"); // empty: a good backup
    QTest::addColumn<QString>("message");
    QTest::newRow("good backup") << QByteArray() << "恢复成功,程序将关闭, 请重新运行该程序！";
    QTest::newRow("not a backup") << QByteArray("not a database") << "恢复失败，所选文件不是有效的备份文件！";
}

void TestMaintenanceWindows::restoreEndsTheProgramOnlyAfterSuccess()
{
    QFETCH(QByteArray, chosen);
    QFETCH(QString, message);
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    const QString folder = home.filePath(QStringLiteral("backup"));
    const QString backup = folder + QStringLiteral("/chosen.db");
    if (chosen.isEmpty())
        DatabaseFiles::create(backup, QStringLiteral("backup"));
    else
        home.writeFile(QStringLiteral("backup/chosen.db"), chosen);
    const bool good = chosen.isEmpty();
    QThread* windowThread = QThread::currentThread();
    QList<QThread*> hookThreads;
    int quits = 0;
    // Both hooks append the thread they run on, so the test sees which hooks ran and where.
    RestoreDialog window(home.path(), folder,
                         {[&] { hookThreads << QThread::currentThread(); },
                          [&] { hookThreads << QThread::currentThread(); }},
                         [&quits] { ++quits; });
    window.show();
    QSignalSpy finished(&window, &RestoreDialog::restoreFinished);
    // Row 0 is chosen.db, the only file in the folder.
    window.fileList()->setCurrentRow(0);
    window.restoreButton()->click();
    // The restore finishes asynchronously, so the test waits for restoreFinished before reading
    // the outcome.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_dialogs.lastText(), message);
    QCOMPARE(quits, good ? 1 : 0);
    // A success hides the window and calls quit once. A rejected file keeps the window open.
    QCOMPARE(window.isVisible(), !good);
    // The engine is stopped on its own thread, and only for a file that passed the check.
    QCOMPARE(hookThreads, good ? QList<QThread*>{windowThread} : QList<QThread*>{});
    // After a good restore, the live file carries the backup's marker.
    QCOMPARE(DatabaseFiles::markers(ProgramDatabase::filePath(home.path())),
             QStringList{good ? QStringLiteral("backup") : QStringLiteral("live")});
}

void TestMaintenanceWindows::updateInstallsAndEndsTheProgram()
{
    UpdateFixture fixture;
    // The new executable is published under the fixture's default version, so the window offers
    // it.
    fixture.publish(UpdateFixture::newExecutable());
    int quits = 0;
    // The Timings {0, 0} match the controller tests' immediate(). The third argument is the quit
    // callback.
    UpdateDialog window(fixture.settings(), {0, 0}, [&quits] { ++quits; });
    QCOMPARE(window.objectName(), QStringLiteral("TfrmUpdate"));
    // This "Yes" is queued before show(), because showing the window starts the check that asks
    // the question.
    m_dialogs.pushAnswer(QMessageBox::Yes);
    window.show();
    // The quit callback runs only after the download, verification and swap all succeed.
    QTRY_COMPARE(quits, 1);
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("已有更新版本的软件，需要更新吗？")});
    QCOMPARE(window.label1()->text(), QStringLiteral("更新成功,请重新启动软件!"));
    QCOMPARE(window.progressBar1()->value(), window.progressBar1()->maximum());
    QCOMPARE(fixture.installed(), UpdateFixture::newExecutable());
}

void TestMaintenanceWindows::updateOfTheSameVersionClosesTheWindow()
{
    UpdateFixture fixture;
    fixture.publish(UpdateFixture::newExecutable(), QStringLiteral("1.0.0"));
    // An empty quit callback is passed, because this path never ends the program.
    UpdateDialog window(fixture.settings(), {0, 0}, {});
    window.show();
    // The window closes itself after the no-newer-version message, and nothing is installed.
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("没有找到比当前更新的软件版本！")});
    QVERIFY(fixture.installationUnchanged());
}

void TestMaintenanceWindows::failedUpdateSaysWhy_data()
{
    QTest::addColumn<bool>("goodSignature");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad signature") << false << "更新文件校验失败，已放弃更新。";
    QTest::newRow("server gone") << true << "网络连接错误!";
}

void TestMaintenanceWindows::failedUpdateSaysWhy()
{
    QFETCH(bool, goodSignature);
    QFETCH(QString, message);
    UpdateFixture fixture;
    fixture.publish(UpdateFixture::newExecutable());
    // For "server gone" the package is served with Vanish delivery, so the download breaks.
    // Otherwise the signature published is for other bytes, so verification fails.
    if (goodSignature)
        fixture.server.publish(QStringLiteral("VelmoraCrm.rar"), UpdateFixture::newExecutable(),
                               UpdateTestServer::Delivery::Vanish);
    else
        fixture.server.publish(QStringLiteral("VelmoraCrm.rar.sig"), fixture.signatureOf("something else"));
    int quits = 0;
    UpdateDialog window(fixture.settings(), {0, 0}, [&quits] { ++quits; });
    m_dialogs.pushAnswer(QMessageBox::Yes);
    window.show();
    // The two dialogs are the offer question and then the failure message.
    QTRY_COMPARE(m_dialogs.shown().size(), 2);
    QCOMPARE(m_dialogs.lastText(), message);
    QCOMPARE(m_dialogs.shown().constLast().caption, QStringLiteral("提示"));
    // A failed update neither ends the program nor closes the window, and it leaves the installed
    // executable as it was.
    QCOMPARE(quits, 0);
    QVERIFY(window.isVisible());
    QVERIFY(fixture.installationUnchanged());
}

void TestMaintenanceWindows::closingDuringTheDownloadAsksToCancel()
{
    UpdateFixture fixture;
    fixture.publish(UpdateFixture::newExecutable());
    // Stall delivery sends part of the file and then stops, so the download stays in progress.
    fixture.server.publish(QStringLiteral("VelmoraCrm.rar"), UpdateFixture::newExecutable(),
                           UpdateTestServer::Delivery::Stall);
    UpdateDialog window(fixture.settings(), {0, 0}, {});
    m_dialogs.pushAnswer(QMessageBox::Yes);
    window.show();
    // This waits until some bytes have arrived, so the close below happens mid-download.
    QTRY_VERIFY(window.progressBar1()->value() > 0);

    // Answering "No" to the cancel question refuses the close, and the controller keeps watching
    // the download.
    m_dialogs.pushAnswer(QMessageBox::No);
    window.close();
    QCOMPARE(m_dialogs.lastText(), QStringLiteral("正在下载, 要取消更新？"));
    QVERIFY(window.isVisible());
    QVERIFY(window.controller().watching());

    m_dialogs.pushAnswer(QMessageBox::Yes);
    // "Yes" starts the cancel, but the window stays open until the status text reports that it has
    // been cancelled.
    window.close();
    QVERIFY(window.isVisible());
    QTRY_COMPARE(window.label1()->text(), QStringLiteral("已取消, 请关闭"));
    // This close asks nothing. The three dialogs are the offer and the two cancel questions.
    window.close();
    QVERIFY(!window.isVisible());
    QCOMPARE(m_dialogs.shown().size(), 3);
    QVERIFY(fixture.installationUnchanged());
}

void TestMaintenanceWindows::menuOpensTheWindows_data()
{
    QTest::addColumn<MainCommand>("command");
    QTest::addColumn<QString>("window");
    // Each row is named after a menu caption and expects the objectName of the window that the
    // command opens.
    QTest::newRow("数据备份(&B)") << MainCommand::Backup << "TFrmBackup";
    QTest::newRow("数据恢复(&R)") << MainCommand::Restore << "TFrmRestore";
    QTest::newRow("软件在线升级(&U)") << MainCommand::OnlineUpdate << "TfrmUpdate";
}

void TestMaintenanceWindows::menuOpensTheWindows()
{
    QFETCH(MainCommand, command);
    QFETCH(QString, window);
    TestHome home;
    // Nothing may reach the real update server should the check run.
    home.writeFile(QStringLiteral("conf.ini"), "[update]\nupdateaddr=http://127.0.0.1:1/\n");
    MainWindowFixture main;
    QVERIFY(main.dmOpened);
    QVERIFY(main.form->startUp());
    // A real SmsEngine is built over the test home, with the shared PhoneConnections, for
    // installMaintenanceCommands to use.
    SmsEngine engine(home.path(), main.config, PhoneConnections::instance());
    // This wires the maintenance commands to the main window and engine, after startUp has
    // succeeded.
    installMaintenanceCommands(*main.form, engine);
    main.form->announceUnbuiltCommands();
    QString opened;
    // When a modal opens, its name is recorded and the modal is closed, so trigger() returns.
    answerModals(this, {[&opened](QWidget* modal) {
                     opened = modal->objectName();
                     modal->close();
                 }});
    // Dialogs recorded during start-up are dropped, so only what the command shows would be
    // recorded.
    m_dialogs.clear();
    main.form->command(command)->trigger();
    QCOMPARE(opened, window);
    // The notice panel must stay empty after the maintenance command is triggered.
    QVERIFY(main.form->noticePanel()->text().isEmpty());
}

void TestMaintenanceWindows::restoreFromTheMenuStopsTheEngineUntilItFails_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QString>("message");
    QTest::newRow("restored: the program ends") << 0 << true << "恢复成功,程序将关闭, 请重新运行该程序！";
    // SQLite cannot write pages of another size into the live file: a failure after the stop.
    QTest::newRow("failed: the engine runs again") << 8192 << false << "恢复失败，请重新进行恢复操作！";
}

void TestMaintenanceWindows::restoreFromTheMenuStopsTheEngineUntilItFails()
{
    QFETCH(int, pageSize);
    QFETCH(bool, restored);
    QFETCH(QString, message);
    EngineTestDatabase database;
    const QString backup = database.home().filePath(QStringLiteral("backup/chosen.db"));
    // The backup is written at backup/chosen.db, the first entry the restore window lists.
    DatabaseFiles::create(backup, QStringLiteral("backup"), {}, pageSize);
    EnginePhones phones(database);
    SmsEngine engine(database.homePath(), AppConfig::current(), phones.connections, fastEngineTimings());
    QString error;
    // The engine must be running before the restore, so that its stop and restart can be observed.
    QVERIFY2(engine.start(SendingMethod::Phone, &error), qPrintable(error));
    MainWindowFixture main;
    QVERIFY(main.form->startUp());
    installMaintenanceCommands(*main.form, engine);
    // On a successful restore the main window emits closing once, because the program ends.
    QSignalSpy closing(main.form.get(), &MainWindow::closing);

    // The handler selects the first file and clicks restore. On restoreFinished it closes the
    // window if still visible, since a failed restore leaves it open and trigger() would not
    // return.
    answerModals(this, {[](QWidget* modal) {
                     auto* window = qobject_cast<RestoreDialog*>(modal);
                     QVERIFY(window);
                     connect(window, &RestoreDialog::restoreFinished, window, [window] {
                         if (window->isVisible())
                             window->close();
                     });
                     window->fileList()->setCurrentRow(0);
                     window->restoreButton()->click();
                 }});
    main.form->command(MainCommand::Restore)->trigger();

    // A success leaves the engine stopped. A failure after the stop starts it again with the same
    // Phone method.
    QCOMPARE(engine.isRunning(), !restored);
    QCOMPARE(closing.count(), restored ? 1 : 0);
    QCOMPARE(engine.method(), SendingMethod::Phone);
    QVERIFY2(m_dialogs.lastText().startsWith(message), qPrintable(m_dialogs.lastText()));
    QCOMPARE(DatabaseFiles::markers(ProgramDatabase::filePath(database.homePath()))
                     .contains(QStringLiteral("backup")),
             restored);
    // The engine is stopped before the locals go out of scope, whichever way the restore went.
    engine.stop();
}

QTEST_MAIN(TestMaintenanceWindows)
#include "tst_maintenancewindows.moc"
