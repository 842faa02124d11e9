/*
 * Drives the main window's gateway and telephony commands on a fixture window after
 * installNetCommands has added them. Message boxes go to a ScriptedDialogService, and modal
 * windows are answered by answerModals callbacks that record and close them. entries checks that
 * each command opens the named modal for the right gateway and that the after-gateway-window hook
 * runs once. teleWindows checks that the lasting telephony windows start hidden and come back as
 * the same widget. customerSearchModes checks that the query button keeps a single search dialog
 * in the window's mode. The last test covers dialling without a local number and after the main
 * window is gone.
 */
#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "core/AppConfig.h"
#include "core/LoginSession.h"
#include "customers/ui/CustomerSearchDialog.h"
#include "net/GatewaySettings.h"
#include "net/ui/BillingPanel.h"
#include "net/ui/ConferenceWindow.h"
#include "net/ui/GatewayBalanceDialog.h"
#include "net/ui/GatewayPasswordDialog.h"
#include "net/ui/GatewaySettingsDialog.h"
#include "net/ui/NetCommands.h"
#include "net/ui/NetworkCallWindow.h"
#include "net/ui/NetworkFaxWindow.h"
#include "util/Clock.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers MainCommand with the meta-type system so that it can be used as a QTest data column.
Q_DECLARE_METATYPE(MainCommand)

// The main window's gateway entries open the right window for the right gateway, and
// the hook of the gateway start runs after each window closed.
class TestNetCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
    void teleWindows_data();
    void teleWindows();
    void customerSearchModes_data();
    void customerSearchModes();
    void networkDialUsesTheLocalNumber();
};

void TestNetCommands::entries_data()
{
    QTest::addColumn<MainCommand>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("gateway");
    // Gateways are carried as ints so that the column can be compared with the int that each
    // dialog's gateway() returns. The "1" commands expect the mobile gateway. The "2" commands,
    // the basic settings command and the business-menu password command all expect telecom.
    const int mobile = toInt(Gateway::Mobile);
    const int telecom = toInt(Gateway::Telecom);
    QTest::newRow("settings 1") << MainCommand::Gateway1Settings << u"TfrmNetCfg2"_s << mobile;
    QTest::newRow("settings 2") << MainCommand::Gateway2Settings << u"TfrmNetCfg2"_s << telecom;
    QTest::newRow("basic settings") << MainCommand::NetworkBasicSettings << u"TfrmNetCfg2"_s << telecom;
    QTest::newRow("balance 1") << MainCommand::Gateway1Balance << u"TfrmBalance"_s << mobile;
    QTest::newRow("balance 2") << MainCommand::Gateway2Balance << u"TfrmBalance"_s << telecom;
    QTest::newRow("password 1") << MainCommand::Gateway1Password << u"TFrmNetPWDModify"_s << mobile;
    QTest::newRow("password 2") << MainCommand::Gateway2Password << u"TFrmNetPWDModify"_s << telecom;
    // The business menu's password entry is expected to open the same dialog as the gateway 2
    // entry.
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
    // The fixture must have opened its data module, otherwise none of the commands below can be
    // checked.
    MainWindowFixture s;
    QVERIFY(s.dmOpened);
    MainWindow& form = *s.form;
    // The commands have to be installed before form.command() can return their actions.
    installNetCommands(form);
    int hookRuns = 0;
    // The hook counts its runs through a reference to the local hookRuns. It is cleared again
    // right after the trigger so that no lambda capturing this stack frame stays installed once
    // the test returns.
    NetCommands::setAfterGatewayWindowHook([&] { ++hookRuns; });

    QString shown;
    int shownGateway = 0;
    // A single callback is given, so exactly one modal is expected. It records the modal's object
    // name and, for the three gateway dialog types, the gateway that dialog was built for. Other
    // modals leave shownGateway at 0.
    answerModals(this, {[&](QWidget* modal) {
                     shown = modal->objectName();
                     if (auto* settings = qobject_cast<GatewaySettingsDialog*>(modal))
                         shownGateway = settings->gateway();
                     else if (auto* balance = qobject_cast<GatewayBalanceDialog*>(modal))
                         shownGateway = balance->gateway();
                     else if (auto* password = qobject_cast<GatewayPasswordDialog*>(modal))
                         shownGateway = password->gateway();
                     // Closing the modal ends its modal loop, so trigger() can come back to the
                     // checks below.
                     modal->close();
                 }});
    // A null action would mean installNetCommands did not register this command.
    QAction* action = form.command(command);
    QVERIFY(action);
    action->trigger();
    NetCommands::setAfterGatewayWindowHook({});

    QCOMPARE(shown, window);
    QCOMPARE(shownGateway, gateway);
    // One run shows that the hook fires once, after the gateway window has closed, and not once
    // per modal or per command.
    QCOMPARE(hookRuns, 1);
}

void TestNetCommands::teleWindows_data()
{
    QTest::addColumn<MainCommand>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("network call") << MainCommand::NetworkCall << u"TfrmDialIP"_s;
    QTest::newRow("network fax") << MainCommand::NetworkFax << u"TfrmSendFax"_s;
    QTest::newRow("conference") << MainCommand::Conference << u"TfrmTelMeeting"_s;
    QTest::newRow("billing log") << MainCommand::BillingLog << u"TfrmFeedLog"_s;
}

// The windows made at start stay hidden until their command; closing one only hides
// it, and the command shows the same window again.
void TestNetCommands::teleWindows()
{
    QFETCH(MainCommand, command);
    QFETCH(QString, window);
    TestHome home;
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    // The clock is fixed so that the billing panel's date range is known. Its start date is
    // expected to be the first day of the fixed month, and its end date the fixed day itself.
    Clock::setFixed(QDateTime(QDate(2026, 5, 3), QTime(12, 0)));
    MainWindowFixture s;
    QVERIFY(s.dmOpened);
    MainWindow& form = *s.form;
    installNetCommands(form);
    // A child window that comes up maximised after them, as the SMS monitor does,
    // does not bring them out.
    auto* monitor = new QWidget;
    monitor->setObjectName(u"FrmGateway"_s);
    // The monitor is added after the telephony windows are made at start, which is the situation
    // the comment above describes.
    form.addLastingChildWindow(monitor);
    form.show();
    // The form must be exposed before visibility checks mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // All three telephony windows exist as soon as the commands are installed, before any command
    // is triggered.
    QVERIFY(NetCommands::networkCallWindow() && NetCommands::networkFaxWindow()
            && NetCommands::conferenceWindow());
    // Before any command, isHidden() must be true exactly for the sub-windows whose widget is not
    // the monitor. The monitor stays shown and everything else stays hidden.
    for (QMdiSubWindow* sub : form.mdiArea()->subWindowList())
        QCOMPARE(sub->isHidden(), sub->widget() != monitor);

    // The command must make its own window the active sub-window, identified by object name, and
    // make it visible.
    form.command(command)->trigger();
    QMdiSubWindow* active = form.mdiArea()->activeSubWindow();
    QVERIFY(active);
    QCOMPARE(active->widget()->objectName(), window);
    QVERIFY(active->isVisible());
    QWidget* shown = active->widget();
    // The billing log window is only checked for its date range. Each of the other three windows
    // is closed and its command triggered again: the sub-window must be hidden rather than
    // destroyed, and the same widget must come back as the active one.
    if (auto* panel = qobject_cast<BillingPanel*>(shown)) {
        QCOMPARE(panel->bDate()->date(), QDate(2026, 5, 1));
        QCOMPARE(panel->eDate()->date(), QDate(2026, 5, 3));
    } else {
        active->close();
        QVERIFY(active->isHidden());
        form.command(command)->trigger();
        QCOMPARE(form.mdiArea()->activeSubWindow()->widget(), shown);
        QVERIFY(shown->isVisible());
    }
    // Of the four windows, only the fax window carries the stays-on-top flag.
    QCOMPARE(bool(active->windowFlags() & Qt::WindowStaysOnTopHint), window == u"TfrmSendFax"_s);
    // Opening the others leaves a window never opened hidden.
    for (const MainCommand other : {MainCommand::NetworkCall, MainCommand::Conference})
        form.command(other)->trigger();
    // After the call and conference commands run, the fax window is visible only in the row that
    // opened it. Opening the other windows never brings it out.
    QCOMPARE(NetCommands::networkFaxWindow()->isVisible(), window == u"TfrmSendFax"_s);
    Clock::reset();
}

void TestNetCommands::customerSearchModes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("mode");
    // The mode column holds the CustomerPicker value as an int so it can be compared with
    // picker().mode(). Only the fax window searches fax numbers; the other two search all numbers.
    QTest::newRow("network call") << u"TfrmDialIP"_s << int(CustomerPicker::AllNumbers);
    QTest::newRow("network fax") << u"TfrmSendFax"_s << int(CustomerPicker::FaxNumbers);
    QTest::newRow("conference") << u"TfrmTelMeeting"_s << int(CustomerPicker::AllNumbers);
}

// "查询" opens the customer search in the window's mode, once made and then kept.
void TestNetCommands::customerSearchModes()
{
    QFETCH(QString, window);
    QFETCH(int, mode);
    TestHome home;
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    MainWindowFixture s;
    QVERIFY(s.dmOpened);
    installNetCommands(*s.form);
    QPushButton* query = nullptr;
    // The query button is taken from the window named in the row. Any name other than the call or
    // fax window falls through to the conference window.
    if (window == u"TfrmDialIP"_s)
        query = NetCommands::networkCallWindow()->queryButton();
    else if (window == u"TfrmSendFax"_s)
        query = NetCommands::networkFaxWindow()->queryButton();
    else
        query = NetCommands::conferenceWindow()->queryButton();

    QList<QWidget*> searches;
    // Each modal that appears is recorded and closed, which stands for cancelling the search.
    const auto closeSearch = [&](QWidget* modal) {
        searches.append(modal);
        modal->close();
    };
    // A callback is armed before each click, since each click is expected to bring up the search
    // as a modal.
    answerModals(this, {closeSearch});
    QTest::mouseClick(query, Qt::LeftButton);
    answerModals(this, {closeSearch});
    QTest::mouseClick(query, Qt::LeftButton);
    QCOMPARE(searches.size(), 2);
    // The same pointer twice shows that the dialog is made on the first click and kept, not
    // rebuilt for each click.
    QCOMPARE(searches[0], searches[1]);
    // The kept modal must really be a CustomerSearchDialog before its picker mode is read.
    auto* search = qobject_cast<CustomerSearchDialog*>(searches[0]);
    QVERIFY(search);
    QCOMPARE(search->picker().mode(), mode);
    // Cancel adds nothing and says nothing.
    QVERIFY(dialogs.shown().isEmpty());
}

void TestNetCommands::networkDialUsesTheLocalNumber()
{
    TestHome home;
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    MainWindowFixture s;
    QVERIFY(s.dmOpened);
    installNetCommands(*s.form);
    // With the local number cleared, networkDial is expected to refuse the call and show the
    // message checked below, instead of dialling.
    NetCommands::networkCallWindow()->cbLocalNbr()->setEditText(QString());
    NetCommands::networkDial(u"13900138000"_s);
    QCOMPARE(dialogs.lastText(), u"呼叫失败，必须输入本机号码和对方号码！"_s);
    // Dropping the fixture's main window must leave networkCallWindow() returning null. The second
    // networkDial then only has to return without touching a window that is gone.
    s.form.reset();
    QVERIFY(!NetCommands::networkCallWindow());
    NetCommands::networkDial(u"13900138000"_s);
}

QTEST_MAIN(TestNetCommands)
#include "tst_netcommands.moc"
