/*
 * Drives MainWindow through MainWindowFixture in a fresh TestHome with scripted dialog answers.
 * The tests follow startUp's order: the login comes first, then the folder and upgrade steps, each
 * of which runs only after the one before it succeeded. Further tests check menu visibility per
 * user and commands shared by two menus. They also cover the exit question and what it saves to
 * conf.ini, and that bad conf and database files are left unchanged. The rest check the about-box
 * counter, single child windows, notices for unbuilt commands and dialing through tel: links.
 */
#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "core/AppConfig.h"
#include "core/LoginSession.h"
#include "util/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQueryModel>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(MainCommand)

namespace {

// Empty when the file cannot be opened, so a removed file compares as empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startupSteps();
    void menuVisibilityAfterLogin_data();
    void menuVisibilityAfterLogin();
    void commandsOtherPartsAttachTo();
    void leavingAtTheLoginEndsTheProgram();
    void secondStartBeforeLoginKeepsMainWindowHidden();
    void hiddenCompany();
    void exitQuestion_data();
    void exitQuestion();
    void garbageConfFileKeepsItsBytes();
    void badDatabaseFileReportsAndGoesOn();
    void folderThatCannotBeCreatedEndsTheSteps();
    void sixthAboutBoxOpensTheWebPage();
    void childWindowOpensOnce();
    void unbuiltCommandsSaySo();
    void dialNumber_data();
    void dialNumber();

private:
    std::unique_ptr<TestHome> m_home;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

// Each test gets a fresh home folder and dialog script; the login session and the application
// display name are reset because tests change both globally, hiddenCompany in particular.
void TestMainWindow::init()
{
    m_home = std::make_unique<TestHome>();
    m_dialogs.clear();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
    LoginSession::current() = LoginSession{};
    QGuiApplication::setApplicationDisplayName(QString());
}

void TestMainWindow::cleanup()
{
    // The dialog scope is released before the home folder it was created after.
    m_scope.reset();
    m_home.reset();
}

void TestMainWindow::startupSteps()
{
    // An outdated version file and a leftover update file let the startup steps show that they
    // rewrite the one and delete the other.
    m_home->writeFile(QStringLiteral("version.txt"), "0.1\n");
    m_home->writeFile(QStringLiteral("velmora-smsold"), "left by an update");
    MainWindowFixture s;
    QVERIFY(s.dmOpened);
    QVERIFY(s.form->startUp());
    // No dialog may appear on a clean start; on failure the texts that were shown are printed.
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));

    QCOMPARE(s.loginProductName, QStringLiteral("Orlinde"));
    QVERIFY(s.loginAdminPasswordEmpty);
    // The version file now holds the program's own version followed by a newline.
    QCOMPARE(contents(m_home->filePath(QStringLiteral("version.txt"))), QByteArray(VELMORA_VERSION "\n"));
    QVERIFY(QFileInfo(m_home->filePath(QStringLiteral("Config"))).isDir());
    QVERIFY(QFileInfo(m_home->filePath(QStringLiteral("log"))).isDir());
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("velmora-smsold"))));
    // The upgrade after the login wrote the customer field catalogue.
    QCOMPARE(s.form->customerFieldsModel()->rowCount(), 33);
    QVERIFY(s.form->customerGroupsModel()->rowCount() >= 1);
    QVERIFY(s.form->customerGradesModel()->rowCount() >= 1);

    s.form->show();
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Orlinde"));
    QCOMPARE(s.form->userPanel()->text(), QStringLiteral("登陆用户：admin"));
    QCOMPARE(s.form->aboutCounter().count(), 0);
}

void TestMainWindow::menuVisibilityAfterLogin_data()
{
    // User id 0 takes the administrator's rows and 3 an ordinary user's.
    QTest::addColumn<int>("userId");
    QTest::addColumn<MainCommand>("command");
    QTest::addColumn<bool>("visible");
    QTest::newRow("administrator keeps backup") << 0 << MainCommand::BackupMenu << true;
    QTest::newRow("user loses backup") << 3 << MainCommand::BackupMenu << false;
    QTest::newRow("user loses export") << 3 << MainCommand::CustomerExport << false;
    QTest::newRow("administrator keeps export") << 0 << MainCommand::CustomerExport << true;
    QTest::newRow("user keeps the customer list") << 3 << MainCommand::CustomerManagement << true;
    QTest::newRow("user keeps sending") << 3 << MainCommand::SendSms << true;
    QTest::newRow("user manager hidden for both") << 0 << MainCommand::UserManagement << false;
}

void TestMainWindow::menuVisibilityAfterLogin()
{
    QFETCH(int, userId);
    QFETCH(MainCommand, command);
    QFETCH(bool, visible);
    MainWindowFixture s(userId, QStringLiteral("operator"));
    QVERIFY(s.form->startUp());
    // Visibility is read only after startUp, since it depends on who logged in.
    QAction* action = s.form->command(command);
    QVERIFY(action);
    QCOMPARE(action->isVisible(), visible);
}

void TestMainWindow::commandsOtherPartsAttachTo()
{
    // startUp is not called: the actions and menus exist as soon as the window is built.
    MainWindowFixture s;
    // Every command has its action, found by its id whatever its caption.
    for (const MainMenuModel::Entry& entry : MainMenuModel::entries()) {
        QAction* action = s.form->command(entry.id);
        QVERIFY2(action, qPrintable(entry.caption));
        // Only non-menu actions must carry the table's caption as their text.
        if (!entry.isMenu)
            QCOMPARE(action->text(), entry.caption);
    }

    // One command in two menus.
    QAction* send = s.form->command(MainCommand::SendSms);
    QVERIFY(s.form->menu(MainCommand::SmsMenu)->actions().contains(send));
    QVERIFY(s.form->menu(MainCommand::BusinessMenu)->actions().contains(send));
    QAction* balance2 = s.form->command(MainCommand::Gateway2Balance);
    QVERIFY(s.form->menu(MainCommand::Gateway2Menu)->actions().contains(balance2));
    QVERIFY(s.form->menu(MainCommand::NetworkSettingsMenu)->actions().contains(balance2));
    // The two balance actions tell their gateway apart through data(), which holds toInt of the
    // Gateway value.
    QCOMPARE(s.form->command(MainCommand::Gateway1Balance)->data().toInt(), toInt(Gateway::Mobile));
    QCOMPARE(balance2->data().toInt(), toInt(Gateway::Telecom));

    // Navigation buttons that repeat a menu command run it; the menu's SMS record entry
    // runs the number location button.
    QSignalSpy monitor(s.form->command(MainCommand::SmsMonitor), &QAction::triggered);
    s.form->navigationAction(NavigationCommand::SendSms)->trigger();
    QCOMPARE(monitor.count(), 1);
    QSignalSpy location(s.form->navigationAction(NavigationCommand::NumberLocation), &QAction::triggered);
    s.form->command(MainCommand::SmsRecordQuery)->trigger();
    QCOMPARE(location.count(), 1);

    // Hidden entries always report disabled, so the shown gateway menu tells; during a
    // change of method no method's menu is enabled.
    QAction* gateway = s.form->command(MainCommand::Gateway1Menu);
    s.form->applySendingMethod(SendingMethod::Phone);
    QVERIFY(!gateway->isEnabled());
    s.form->applySendingMethod(SendingMethod::MobileGateway);
    QVERIFY(gateway->isEnabled());
    s.form->applySendingMethod(std::nullopt);
    QVERIFY(!gateway->isEnabled());
}

void TestMainWindow::leavingAtTheLoginEndsTheProgram()
{
    // With -1 the fixture leaves the login; startUp then fails before any folder step runs, so
    // Config must not exist.
    MainWindowFixture s(-1);
    QVERIFY(!s.form->startUp());
    QVERIFY(!LoginSession::current().isLoggedIn());
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("Config"))));
}

void TestMainWindow::secondStartBeforeLoginKeepsMainWindowHidden()
{
    MainWindowFixture s;
    bool shownDuringLogin = true;
    // Runs while the login is open; bringForward must not show the window then, and it only
    // becomes visible when asked after a successful login.
    s.duringLogin = [&s, &shownDuringLogin] {
        s.form->bringForward();
        shownDuringLogin = s.form->isVisible();
    };
    QVERIFY(s.form->startUp());
    QVERIFY(!shownDuringLogin);
    s.form->bringForward();
    QVERIFY(s.form->isVisible());
}

void TestMainWindow::hiddenCompany()
{
    // HideCompanyflag=1 changes the application display name and hides the company web command,
    // while the window title still shows the product name.
    m_home->writeFile(QStringLiteral("conf.ini"), "[other]\r\nHideCompanyflag=1\r\n");
    MainWindowFixture s;
    QVERIFY(s.form->startUp());
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Tessaly"));
    QVERIFY(!s.form->command(MainCommand::CompanyWeb)->isVisible());
    s.form->show();
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Orlinde"));
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("no keeps the program running") << QMessageBox::No << false;
    QTest::newRow("yes closes") << QMessageBox::Yes << true;
}

void TestMainWindow::exitQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);
    // The comment line and pwflag=0 are there to prove that saving keeps unrelated content; the
    // combo change gives SkinIndex a value other than its default 0.
    m_home->writeFile(QStringLiteral("conf.ini"), "; kept\r\n[other]\r\npwflag=0\r\n");
    MainWindowFixture s;
    QVERIFY(s.form->startUp());
    s.form->show();
    s.form->cbSkinType()->setCurrentIndex(1);
    QSignalSpy closing(s.form.get(), &MainWindow::closing);

    // The scripted answer replies to the exit question: Yes hides the window and emits closing
    // once, while No leaves both untouched.
    m_dialogs.pushAnswer(answer);
    s.form->command(MainCommand::Exit)->trigger();
    QCOMPARE(m_dialogs.lastText(), QStringLiteral("确定要退出吗？"));
    QCOMPARE(s.form->isVisible(), !closed);
    QCOMPARE(closing.count(), closed ? 1 : 0);

    if (!closed)
        return;
    // The conf file is read only after the window is destroyed; by then the new skin index, the
    // kept pwflag and the leading comment must all be on disk.
    s.form.reset();
    IniFile conf(m_home->filePath(QStringLiteral("conf.ini")));
    QCOMPARE(conf.readInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), -1), 1);
    QCOMPARE(conf.readInteger(QStringLiteral("other"), QStringLiteral("pwflag"), -1), 0);
    QVERIFY(contents(conf.path()).startsWith("; kept\r\n"));
}

void TestMainWindow::garbageConfFileKeepsItsBytes()
{
    QByteArray garbage;
    // The bytes follow (i*97+13) mod 256, e.g. 13, 110, 207 for i = 0, 1, 2; because 97 is odd,
    // each run of 256 bytes holds every byte value, zeros and line breaks included, so the file
    // holds each value eight times.
    for (int i = 0; i < 2048; ++i)
        garbage.append(char((i * 97 + 13) % 256));
    m_home->writeFile(QStringLiteral("conf.ini"), garbage);
    {
        MainWindowFixture s;
        QVERIFY(s.form->startUp());
        // With nothing readable in the file, the product name falls back to its default.
        QCOMPARE(s.config.productName(), QStringLiteral("Orlinde"));
    }
    // Only the key the program writes is added; every byte that was there stays.
    const QByteArray after = contents(m_home->filePath(QStringLiteral("conf.ini")));
    // The block has ended, so the window is destroyed before the file is read back.
    QVERIFY(after.startsWith(garbage));
    QVERIFY(after.mid(garbage.size()).contains("SkinIndex=0"));
}

void TestMainWindow::badDatabaseFileReportsAndGoesOn()
{
    const QByteArray junk("not a database at all\n");
    m_home->writeFile(QStringLiteral("data/calllog2.db"), junk);
    MainWindowFixture s;
    // The data module reports the bad file with its full path before the window starts.
    QVERIFY(!s.dmOpened);
    QVERIFY(s.dm.connectionError().contains(m_home->filePath(QStringLiteral("data/calllog2.db"))));

    // The window still starts: the error is shown as a critical dialog, and the junk file is kept
    // byte for byte.
    QVERIFY(s.form->startUp());
    QVERIFY(!m_dialogs.shown().isEmpty());
    QCOMPARE(m_dialogs.shown().constFirst().icon, DialogService::Icon::Critical);
    s.form->show();
    QVERIFY(s.form->isVisible());
    QCOMPARE(contents(m_home->filePath(QStringLiteral("data/calllog2.db"))), junk);
}

void TestMainWindow::folderThatCannotBeCreatedEndsTheSteps()
{
    // A plain file named log stops the log folder from being created.
    m_home->writeFile(QStringLiteral("log"), "a file where the folder belongs");
    m_home->writeFile(QStringLiteral("velmora-smsold"), "left by an update");
    MainWindowFixture s;
    QVERIFY(s.form->startUp());
    // The failure is the only message, and it carries the home path and the folder name.
    QCOMPARE(m_dialogs.texts(),
             QStringList{QStringLiteral("无法创建") + m_home->path() + QStringLiteral("/log/目录")});
    // The steps after the failing one did not run.
    QVERIFY(QFileInfo::exists(m_home->filePath(QStringLiteral("velmora-smsold"))));
}

void TestMainWindow::sixthAboutBoxOpensTheWebPage()
{
    MainWindowFixture s;
    QVERIFY(s.form->startUp());
    QAction* about = s.form->command(MainCommand::About);
    for (int opening = 1; opening <= 6; ++opening) {
        // closeNextModal is armed before each trigger so that the modal about box closes and
        // trigger returns; only the sixth opening opens the web page.
        closeNextModal(this);
        about->trigger();
        QCOMPARE(s.openedUrls.size(), opening == 6 ? 1 : 0);
    }
    QCOMPARE(s.openedUrls.constFirst(), QUrl(QStringLiteral("http://www.velmora.cn")));
    // After the sixth opening the counter is back at zero.
    QCOMPARE(s.form->aboutCounter().count(), 0);
}

void TestMainWindow::childWindowOpensOnce()
{
    MainWindowFixture s;
    QVERIFY(s.form->startUp());
    int created = 0;
    const auto create = [&created](QWidget* parent) {
        ++created;
        return new QLabel(QStringLiteral("客户资料"), parent);
    };
    // Both calls use the same name; the second finds the existing window, so the factory runs once
    // and only one MDI subwindow exists.
    QWidget* first = s.form->showChildWindow(QStringLiteral("frmCustInfo"), create);
    QWidget* second = s.form->showChildWindow(QStringLiteral("frmCustInfo"), create);
    QCOMPARE(created, 1);
    QCOMPARE(first, second);
    QCOMPARE(s.form->mdiArea()->subWindowList().size(), 1);
}

void TestMainWindow::unbuiltCommandsSaySo()
{
    MainWindowFixture s;
    QVERIFY(s.form->startUp());
    int opened = 0;
    // Handlers are attached before announceUnbuiltCommands runs; a command that has one keeps
    // working without a notice.
    for (const MainCommand id : {MainCommand::CompanyWeb, MainCommand::CustomerManagement})
        QObject::connect(s.form->command(id), &QAction::triggered, s.form.get(), [&opened] { ++opened; });
    s.form->announceUnbuiltCommands();

    s.form->command(MainCommand::CompanyWeb)->trigger();
    // The customer management button runs through its menu command, whose handler counts it.
    s.form->navigationAction(NavigationCommand::CustomerManagement)->trigger();
    QCOMPARE(s.form->noticePanel()->text(), QString());
    QCOMPARE(opened, 2);
    s.form->navigationAction(NavigationCommand::PhraseLibrary)->trigger();
    QCOMPARE(s.form->noticePanel()->text(), QStringLiteral("此功能尚未开放"));
    // The notice is cleared between checks, so each check proves that the trigger just made set
    // it.
    s.form->showNotice(QString());
    s.form->navigationAction(NavigationCommand::NewCustomer)->trigger();
    QCOMPARE(s.form->noticePanel()->text(), QStringLiteral("此功能尚未开放"));
    s.form->showNotice(QString());
    // SendSms has no counted handler and shows the notice; `opened` stays at 2.
    s.form->command(MainCommand::SendSms)->trigger();
    QCOMPARE(s.form->noticePanel()->text(), QStringLiteral("此功能尚未开放"));
    QCOMPARE(opened, 2);
}

void TestMainWindow::dialNumber_data()
{
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("notice");
    QTest::newRow("a softphone takes it") << true << QString();
    QTest::newRow("nothing takes tel: links") << false << QStringLiteral("没有可以拨号的程序");
}

void TestMainWindow::dialNumber()
{
    QFETCH(bool, taken);
    QFETCH(QString, notice);
    MainWindowFixture s;
    QVERIFY(s.form->startUp());
    // urlsTaken sets whether the fixture's URL opener reports success; either way the number is
    // trimmed into a tel: URL, and only a refusal shows the notice.
    s.urlsTaken = taken;
    s.form->dialNumber(QStringLiteral(" 13800138000 "));
    QCOMPARE(s.openedUrls, QList<QUrl>{QUrl(QStringLiteral("tel:13800138000"))});
    QCOMPARE(s.form->noticePanel()->text(), notice);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
