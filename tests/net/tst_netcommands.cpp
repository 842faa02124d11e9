#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "core/AppConfig.h"
#include "core/LoginSession.h"
#include "net/GatewaySettings.h"
#include "net/ui/GatewayBalanceDialog.h"
#include "net/ui/GatewayPasswordDialog.h"
#include "net/ui/GatewaySettingsDialog.h"
#include "net/ui/NetCommands.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The main window's gateway entries open the right window for the right gateway, and
// the hook of the gateway start runs after each window closed.
class TestNetCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
};

void TestNetCommands::entries_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("gateway");
    QTest::newRow("settings 1") << u"短信网关设置(&W)"_s << u"TfrmNetCfg2"_s << 1;
    QTest::newRow("settings 2") << u"短信网关二设置"_s << u"TfrmNetCfg2"_s << 2;
    QTest::newRow("basic settings") << u"基本设置"_s << u"TfrmNetCfg2"_s << 2;
    QTest::newRow("balance 1") << u"余额查询(&B)"_s << u"TfrmBalance"_s << 1;
    QTest::newRow("balance 2") << u"余额查询"_s << u"TfrmBalance"_s << 2;
    QTest::newRow("password 1") << u"修改密码(&P)"_s << u"TFrmNetPWDModify"_s << 1;
    QTest::newRow("password 2") << u"密码修改"_s << u"TFrmNetPWDModify"_s << 2;
    QTest::newRow("password 2, business menu") << u"修改密码"_s << u"TFrmNetPWDModify"_s << 2;
}

void TestNetCommands::entries()
{
    QFETCH(QString, caption);
    QFETCH(QString, window);
    QFETCH(int, gateway);

    TestHome home;
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    AppConfig config;
    AppDataModule dm(config);
    QVERIFY(dm.open());
    MainWindow form(dm, [](QWidget*, const QSqlDatabase&, const QString&, IniFile&, const QString&, bool) {
        LoginSession::current() = LoginSession{u"admin"_s, 0};
        return true;
    });
    installNetCommands(form);
    int hookRuns = 0;
    NetCommands::setAfterGatewayWindowHook([&] { ++hookRuns; });

    QString shown;
    int shownGateway = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, &timer, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        shown = modal->objectName();
        if (auto* settings = qobject_cast<GatewaySettingsDialog*>(modal))
            shownGateway = settings->gateway();
        else if (auto* balance = qobject_cast<GatewayBalanceDialog*>(modal))
            shownGateway = balance->gateway();
        else if (auto* password = qobject_cast<GatewayPasswordDialog*>(modal))
            shownGateway = password->gateway();
        modal->close();
    });
    timer.start(10);
    QAction* action = form.menuAction(caption);
    QVERIFY(action);
    action->trigger();
    timer.stop();
    NetCommands::setAfterGatewayWindowHook({});

    QCOMPARE(shown, window);
    QCOMPARE(shownGateway, gateway);
    QCOMPARE(hookRuns, 1);
}

QTEST_MAIN(TestNetCommands)
#include "tst_netcommands.moc"
