#include "MainWindowFixture.h"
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
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(MainCommand)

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
    QTest::addColumn<MainCommand>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("gateway");
    const int mobile = toInt(Gateway::Mobile);
    const int telecom = toInt(Gateway::Telecom);
    QTest::newRow("settings 1") << MainCommand::Gateway1Settings << u"TfrmNetCfg2"_s << mobile;
    QTest::newRow("settings 2") << MainCommand::Gateway2Settings << u"TfrmNetCfg2"_s << telecom;
    QTest::newRow("basic settings") << MainCommand::NetworkBasicSettings << u"TfrmNetCfg2"_s << telecom;
    QTest::newRow("balance 1") << MainCommand::Gateway1Balance << u"TfrmBalance"_s << mobile;
    QTest::newRow("balance 2") << MainCommand::Gateway2Balance << u"TfrmBalance"_s << telecom;
    QTest::newRow("password 1") << MainCommand::Gateway1Password << u"TFrmNetPWDModify"_s << mobile;
    QTest::newRow("password 2") << MainCommand::Gateway2Password << u"TFrmNetPWDModify"_s << telecom;
    QTest::newRow("password 2, business menu")
            << MainCommand::NetworkPassword << u"TFrmNetPWDModify"_s << telecom;
}

void TestNetCommands::entries()
{
    QFETCH(MainCommand, command);
    QFETCH(QString, window);
    QFETCH(int, gateway);

    TestHome home;
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    MainWindowFixture s;
    QVERIFY(s.dmOpened);
    MainWindow& form = *s.form;
    installNetCommands(form);
    int hookRuns = 0;
    NetCommands::setAfterGatewayWindowHook([&] { ++hookRuns; });

    QString shown;
    int shownGateway = 0;
    answerModals(this, {[&](QWidget* modal) {
                     shown = modal->objectName();
                     if (auto* settings = qobject_cast<GatewaySettingsDialog*>(modal))
                         shownGateway = settings->gateway();
                     else if (auto* balance = qobject_cast<GatewayBalanceDialog*>(modal))
                         shownGateway = balance->gateway();
                     else if (auto* password = qobject_cast<GatewayPasswordDialog*>(modal))
                         shownGateway = password->gateway();
                     modal->close();
                 }});
    QAction* action = form.command(command);
    QVERIFY(action);
    action->trigger();
    NetCommands::setAfterGatewayWindowHook({});

    QCOMPARE(shown, window);
    QCOMPARE(shownGateway, gateway);
    QCOMPARE(hookRuns, 1);
}

QTEST_MAIN(TestNetCommands)
#include "tst_netcommands.moc"
