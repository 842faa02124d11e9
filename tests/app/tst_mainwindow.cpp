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

namespace {

// The program's start-up as far as the main window, with a login that succeeds as the
// given user (or fails when userId is negative).
struct Startup
{
    explicit Startup(int userId = 0, const QString& userName = QStringLiteral("admin"))
        : dm(config)
    {
        dmOpened = dm.open();
        form = std::make_unique<MainWindow>(dm,
                                            [=, this](QWidget*, const QSqlDatabase&, const QString&, IniFile&,
                                                      const QString& productName, bool adminPasswordEmpty) {
                                                loginProductName = productName;
                                                loginAdminPasswordEmpty = adminPasswordEmpty;
                                                if (duringLogin)
                                                    duringLogin();
                                                if (userId < 0)
                                                    return false;
                                                LoginSession::current() = LoginSession{userName, userId};
                                                return true;
                                            });
        form->setSplashMilliseconds(0);
        form->setExecutablePath(
                QDir(qEnvironmentVariable("VELMORA_HOME")).filePath(QStringLiteral("velmora-sms")));
        form->setUrlOpener([this](const QUrl& url) { openedUrls << url; });
    }

    AppConfig config;
    AppDataModule dm;
    bool dmOpened = false;
    std::unique_ptr<MainWindow> form;
    QString loginProductName;
    bool loginAdminPasswordEmpty = false;
    QList<QUrl> openedUrls;
    std::function<void()> duringLogin;
};

void closeModalSoon()
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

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

private:
    std::unique_ptr<TestHome> m_home;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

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
    m_scope.reset();
    m_home.reset();
}

void TestMainWindow::startupSteps()
{
    m_home->writeFile(QStringLiteral("version.txt"), "0.1\n");
    m_home->writeFile(QStringLiteral("velmora-smsold"), "left by an update");
    Startup s;
    QVERIFY(s.dmOpened);
    QVERIFY(s.form->startUp());
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));

    QCOMPARE(s.loginProductName, QStringLiteral("Orlinde"));
    QVERIFY(s.loginAdminPasswordEmpty);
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
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::newRow("administrator keeps backup") << 0 << "备份/恢复(&B)" << true;
    QTest::newRow("user loses backup") << 3 << "备份/恢复(&B)" << false;
    QTest::newRow("user loses export") << 3 << "客户资料导出(&E)" << false;
    QTest::newRow("administrator keeps export") << 0 << "客户资料导出(&E)" << true;
    QTest::newRow("user keeps the customer list") << 3 << "客户资料管理(&C)" << true;
    QTest::newRow("user keeps sending") << 3 << "发送短信(&S)" << true;
    QTest::newRow("user manager hidden for both") << 0 << "用户管理(&U)" << false;
}

void TestMainWindow::menuVisibilityAfterLogin()
{
    QFETCH(int, userId);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    Startup s(userId, QStringLiteral("operator"));
    QVERIFY(s.form->startUp());
    QAction* action = s.form->menuAction(caption);
    QVERIFY(action);
    QCOMPARE(action->isVisible(), visible);
}

void TestMainWindow::commandsOtherPartsAttachTo()
{
    Startup s;
    for (const char* caption : {"短信网关设置(&W)", "手机设置(&T)", "重新连接手机(&R)", "短信监控(&M)",
                                "修改登陆密码(&P)", "用户管理(&U)", "取消自动登录(&C)", "短信网关(&N)"})
        QVERIFY2(s.form->menuAction(QString::fromUtf8(caption)), caption);
    QVERIFY(!s.form->menuAction(QStringLiteral("短信网关设置")));

    // One command in two menus.
    QAction* send = s.form->menuAction(QStringLiteral("发送短信(&S)"));
    QVERIFY(s.form->menu(QStringLiteral("短信(&M)"))->actions().contains(send));
    QVERIFY(s.form->menu(QStringLiteral("商务助理(&A)"))->actions().contains(send));
    QCOMPARE(s.form->menuAction(QStringLiteral("余额查询(&B)"))->data().toInt(), 1);
    QCOMPARE(s.form->menuAction(QStringLiteral("余额查询"))->data().toInt(), 2);

    // Navigation buttons that repeat a menu command run it; the menu's SMS record entry
    // runs the number location button.
    QSignalSpy monitor(s.form->menuAction(QStringLiteral("短信监控(&M)")), &QAction::triggered);
    s.form->navigationAction(QStringLiteral("发送短信"))->trigger();
    QCOMPARE(monitor.count(), 1);
    QSignalSpy location(s.form->navigationAction(QStringLiteral("手机号码归属地查询")), &QAction::triggered);
    s.form->menuAction(QStringLiteral("短信记录查询(&S)"))->trigger();
    QCOMPARE(location.count(), 1);

    // Hidden entries always report disabled, so the shown gateway menu tells.
    QAction* gateway = s.form->menuAction(QStringLiteral("短信网关(&N)"));
    s.form->applySendingMethod(0);
    QVERIFY(!gateway->isEnabled());
    s.form->applySendingMethod(1);
    QVERIFY(gateway->isEnabled());
}

void TestMainWindow::leavingAtTheLoginEndsTheProgram()
{
    Startup s(-1);
    QVERIFY(!s.form->startUp());
    QVERIFY(!LoginSession::current().isLoggedIn());
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("Config"))));
}

void TestMainWindow::secondStartBeforeLoginKeepsMainWindowHidden()
{
    Startup s;
    bool shownDuringLogin = true;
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
    m_home->writeFile(QStringLiteral("conf.ini"), "[other]\r\nHideCompanyflag=1\r\n");
    Startup s;
    QVERIFY(s.form->startUp());
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Tessaly"));
    QVERIFY(!s.form->menuAction(QStringLiteral("访问公司网站(&C)"))->isVisible());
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
    m_home->writeFile(QStringLiteral("conf.ini"), "; kept\r\n[other]\r\npwflag=0\r\n");
    Startup s;
    QVERIFY(s.form->startUp());
    s.form->show();
    s.form->cbSkinType()->setCurrentIndex(1);
    QSignalSpy closing(s.form.get(), &MainWindow::closing);

    m_dialogs.pushAnswer(answer);
    s.form->menuAction(QStringLiteral("退出系统(&X)"))->trigger();
    QCOMPARE(m_dialogs.lastText(), QStringLiteral("确定要退出吗？"));
    QCOMPARE(s.form->isVisible(), !closed);
    QCOMPARE(closing.count(), closed ? 1 : 0);

    if (!closed)
        return;
    s.form.reset();
    IniFile conf(m_home->filePath(QStringLiteral("conf.ini")));
    QCOMPARE(conf.readInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), -1), 1);
    QCOMPARE(conf.readInteger(QStringLiteral("other"), QStringLiteral("pwflag"), -1), 0);
    QVERIFY(contents(conf.path()).startsWith("; kept\r\n"));
}

void TestMainWindow::garbageConfFileKeepsItsBytes()
{
    QByteArray garbage;
    for (int i = 0; i < 2048; ++i)
        garbage.append(char((i * 97 + 13) % 256));
    m_home->writeFile(QStringLiteral("conf.ini"), garbage);
    {
        Startup s;
        QVERIFY(s.form->startUp());
        QCOMPARE(s.config.productName(), QStringLiteral("Orlinde"));
    }
    // Only the key the program writes is added; every byte that was there stays.
    const QByteArray after = contents(m_home->filePath(QStringLiteral("conf.ini")));
    QVERIFY(after.startsWith(garbage));
    QVERIFY(after.mid(garbage.size()).contains("SkinIndex=0"));
}

void TestMainWindow::badDatabaseFileReportsAndGoesOn()
{
    const QByteArray junk("not a database at all\n");
    m_home->writeFile(QStringLiteral("data/calllog2.db"), junk);
    Startup s;
    QVERIFY(!s.dmOpened);
    QVERIFY(s.dm.connectionError().contains(m_home->filePath(QStringLiteral("data/calllog2.db"))));

    QVERIFY(s.form->startUp());
    QVERIFY(!m_dialogs.shown().isEmpty());
    QCOMPARE(m_dialogs.shown().constFirst().icon, DialogService::Icon::Critical);
    s.form->show();
    QVERIFY(s.form->isVisible());
    QCOMPARE(contents(m_home->filePath(QStringLiteral("data/calllog2.db"))), junk);
}

void TestMainWindow::folderThatCannotBeCreatedEndsTheSteps()
{
    m_home->writeFile(QStringLiteral("log"), "a file where the folder belongs");
    m_home->writeFile(QStringLiteral("velmora-smsold"), "left by an update");
    Startup s;
    QVERIFY(s.form->startUp());
    QCOMPARE(m_dialogs.texts(),
             QStringList{QStringLiteral("无法创建") + m_home->path() + QStringLiteral("/log/目录")});
    // The steps after the failing one did not run.
    QVERIFY(QFileInfo::exists(m_home->filePath(QStringLiteral("velmora-smsold"))));
}

void TestMainWindow::sixthAboutBoxOpensTheWebPage()
{
    Startup s;
    QVERIFY(s.form->startUp());
    QAction* about = s.form->menuAction(QStringLiteral("关于(&A)..."));
    for (int opening = 1; opening <= 6; ++opening) {
        closeModalSoon();
        about->trigger();
        QCOMPARE(s.openedUrls.size(), opening == 6 ? 1 : 0);
    }
    QCOMPARE(s.openedUrls.constFirst(), QUrl(QStringLiteral("http://www.velmora.cn")));
    QCOMPARE(s.form->aboutCounter().count(), 0);
}

void TestMainWindow::childWindowOpensOnce()
{
    Startup s;
    QVERIFY(s.form->startUp());
    int created = 0;
    const auto create = [&created](QWidget* parent) {
        ++created;
        return new QLabel(QStringLiteral("客户资料"), parent);
    };
    QWidget* first = s.form->showChildWindow(QStringLiteral("frmCustInfo"), create);
    QWidget* second = s.form->showChildWindow(QStringLiteral("frmCustInfo"), create);
    QCOMPARE(created, 1);
    QCOMPARE(first, second);
    QCOMPARE(s.form->mdiArea()->subWindowList().size(), 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
