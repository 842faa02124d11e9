/*
 * Runs the single SmsEngine inside a full main window against a gateway simulator running on its
 * own thread, with scripted answers for modal dialogs. init resets the simulator with the shop
 * account and builds a fresh test database, phone connections and engine with fast timings.
 * install then creates the main window, adds the net and engine commands, and keeps the monitor
 * window that the engine commands return. cleanup tears all of this down in reverse, clears the
 * after-gateway-window hook and the process-wide gateway services, and resets the clock, so no
 * state reaches the next test.
 */
#include "EngineTestDatabase.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "SimulatorThread.h"
#include "customers/ui/CustomerEditorDialog.h"
#include "db/SysParams.h"
#include "engine/QuickContactList.h"
#include "engine/SmsEngine.h"
#include "engine/ui/EngineCommands.h"
#include "engine/ui/QuickContactsPage.h"
#include "engine/ui/SendingMethodDialog.h"
#include "engine/ui/SmsMonitorWindow.h"
#include "messaging/ui/ComposeArea.h"
#include "messaging/ui/SmsRecordPanel.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/ui/NetCommands.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"
#include "util/Clock.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>

// The program's one engine inside the main window: its monitor, the change of sending
// method from the menu, and the gateway start after the account window.
class TestEngineCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void monitorIsAViewOverTheOneEngine();
    void closedOrGoneMonitorLeavesTheEngineSending();
    void firstAccountStartsTheGatewayAtOnce();
    void monitorPagesOpenTheCustomerEditor();
    void monitorComposeAreaQueuesAndRunsTheGatewayCommands();

private:
    void configureGateway()
    {
        // Stores the shop account with the simulator's address and the digest the simulator itself
        // computes for the sms and shop pair, so the engine's login matches the simulator.
        m_db->configureGateway(m_sim.baseUrl(), m_sim.simulator().passwordDigest(QStringLiteral("sms"),
                                                                                 QStringLiteral("shop")));
    }
    // The monitor lives in an MDI frame; closing or deleting that frame is how the tests act on
    // the monitor.
    QMdiSubWindow* monitorFrame() const { return qobject_cast<QMdiSubWindow*>(m_monitor->parentWidget()); }
    // The main window with every command a test here uses, the engine started in it.
    void install()
    {
        m_main = std::make_unique<MainWindowFixture>();
        QVERIFY(m_main->dmOpened);
        QVERIFY(m_main->form->startUp());
        m_main->form->show();
        installNetCommands(*m_main->form);
        // A QPointer holds the returned monitor, so a test can see when deleting the frame takes
        // the monitor with it.
        m_monitor = installEngineCommands(*m_main->form, *m_engine);
        QVERIFY(m_monitor);
    }

    SimulatorThread m_sim;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
    std::unique_ptr<EngineTestDatabase> m_db;
    std::unique_ptr<EnginePhones> m_phones;
    std::unique_ptr<SmsEngine> m_engine;
    std::unique_ptr<MainWindowFixture> m_main;
    QPointer<SmsMonitorWindow> m_monitor;
};

void TestEngineCommands::initTestCase()
{
    // A zero from start fails the whole test case; the simulator then serves every test.
    QVERIFY(m_sim.start() != 0);
}

void TestEngineCommands::init()
{
    m_sim.simulator().reset();
    m_sim.simulator().addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"), 100000);
    m_dialogs.clear();
    // While this scope exists, dialogs shown during the test take their answers from m_dialogs;
    // cleanup resets it.
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
    m_db = std::make_unique<EngineTestDatabase>();
    m_phones = std::make_unique<EnginePhones>(*m_db);
    m_engine = std::make_unique<SmsEngine>(m_db->homePath(), AppConfig::current(), m_phones->connections,
                                           fastEngineTimings());
}

void TestEngineCommands::cleanup()
{
    // The main window goes first, since its MDI area holds the monitor over the engine; the engine
    // goes before the phone connections it was given.
    m_main.reset();
    m_engine.reset();
    m_phones.reset();
    // These settings are process-wide, so they are cleared before the next test's install.
    NetCommands::setAfterGatewayWindowHook({});
    GatewayProxies::setSmsService(nullptr);
    GatewayProxies::setTeleService(nullptr);
    m_db.reset();
    m_scope.reset();
    // Undoes the fixed time that monitorPagesOpenTheCustomerEditor sets.
    Clock::reset();
}

void TestEngineCommands::monitorIsAViewOverTheOneEngine()
{
    install();
    MainWindow& form = *m_main->form;
    // No dialog may appear at start-up; on failure, the shown texts are printed.
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
    QCOMPARE(&m_monitor->engine(), m_engine.get());
    QVERIFY(m_engine->isRunning());
    QCOMPARE(m_engine->method(), SendingMethod::MobileGateway);
    QVERIFY(monitorFrame()->isMaximized());
    // Hidden menus always report disabled; the shown gateway menu tells the method.
    QVERIFY(form.command(MainCommand::Gateway1Menu)->isEnabled());

    // Closing the monitor only hides it; "短信监控(&M)" brings the same one back, maximised.
    QVERIFY(monitorFrame()->close());
    QVERIFY(m_monitor);
    QVERIFY(!monitorFrame()->isVisible());
    QVERIFY(m_engine->isRunning());
    form.command(MainCommand::SmsMonitor)->trigger();
    QVERIFY(m_monitor);
    // The one monitor, beside the other windows that live from start-up to the end.
    const QList<QMdiSubWindow*> frames = form.mdiArea()->subWindowList();
    // After the trigger, exactly one frame holds a widget named FrmGateway.
    QCOMPARE(std::count_if(frames.cbegin(), frames.cend(),
                           [](const QMdiSubWindow* sub) {
                               return sub->widget()->objectName() == QStringLiteral("FrmGateway");
                           }),
             1);
    QVERIFY(monitorFrame()->isVisible());
    QVERIFY(m_monitor->isVisible());
    QVERIFY(monitorFrame()->isMaximized());
    QCOMPARE(form.mdiArea()->activeSubWindow(), monitorFrame());

    // Choosing the phone reaches the one engine, stores the choice, enables the phone's
    // menu and opens the phone settings.
    QString opened;
    // Modals are answered in order. The method dialog must open on the mobile gateway and is
    // switched to the phone, then the settings window that follows has its title kept and is
    // closed.
    answerModals(this, {[](QWidget* w) {
                            auto* dialog = qobject_cast<SendingMethodDialog*>(w);
                            QVERIFY(dialog);
                            QCOMPARE(dialog->chosenMethod(), SendingMethod::MobileGateway);
                            dialog->choose(SendingMethod::Phone);
                            dialog->accept();
                        },
                        [&opened](QWidget* w) {
                            opened = w->windowTitle();
                            w->close();
                        }});
    form.command(MainCommand::SendingMethodSettings)->trigger();
    QCOMPARE(opened, QStringLiteral("手机设置"));
    QCOMPARE(m_engine->method(), SendingMethod::Phone);
    QCOMPARE(&m_monitor->engine(), m_engine.get());
    // The phone choice is stored as 0 in the system parameters of the program's connection.
    QCOMPARE(SysParams::value(m_main->dm.connData(), SysParams::SendingMethod), QStringLiteral("0"));
    QVERIFY(!form.command(MainCommand::Gateway1Menu)->isEnabled());
    QVERIFY(m_engine->sendTimerActive());

    // OK without a change still opens the settings of the method in force.
    opened.clear();
    // The dialog is accepted unchanged, and the phone settings still open second.
    answerModals(this, {[](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); },
                        [&opened](QWidget* w) {
                            opened = w->windowTitle();
                            w->close();
                        }});
    form.command(MainCommand::SendingMethodSettings)->trigger();
    QCOMPARE(opened, QStringLiteral("手机设置"));
    QCOMPARE(m_engine->method(), SendingMethod::Phone);
}

void TestEngineCommands::closedOrGoneMonitorLeavesTheEngineSending()
{
    configureGateway();
    install();
    // With an account configured, the send timer is already running right after install.
    QVERIFY(m_engine->sendTimerActive());

    QVERIFY(monitorFrame()->close());
    const qint64 first = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("一"));
    // Sending carries on with the monitor hidden; the wait is bounded at 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(m_db->status(first), QStringLiteral("发送成功"), 10000);

    // Even a monitor that is gone altogether takes nothing with it.
    delete monitorFrame();
    QVERIFY(m_monitor.isNull());
    const qint64 second = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("二"));
    QTRY_COMPARE_WITH_TIMEOUT(m_db->status(second), QStringLiteral("发送成功"), 10000);
    // The list hears of each SMS through the event queue, which may still hold the news
    // when the row already reads as sent.
    QTRY_COMPARE(m_engine->outgoingList().rows().size(), 2);
}

void TestEngineCommands::firstAccountStartsTheGatewayAtOnce()
{
    // A first run: no gateway account yet, so the gateway start made no interface,
    // while the send timer runs.
    install();
    // With no account at install there is no SMS service proxy and receiving is off, although
    // sending runs.
    QVERIFY(!GatewayProxies::smsService());
    QVERIFY(m_engine->sendTimerActive());
    QVERIFY(!m_engine->receiveTimerActive());

    // The user enters the account in "短信网关设置(&W)".
    configureGateway();
    QString error;
    const std::optional<GatewaySettings> saved = GatewaySettings::ensureAndRead(m_db->db(), &error);
    QVERIFY2(saved, qPrintable(error));
    // The account window is answered by making the saved settings current and closing it; the
    // trigger must then create the service and start the receive timer.
    answerModals(this, {[&saved](QWidget* w) {
                     GatewaySettings::setCurrent(*saved);
                     w->close();
                 }});
    m_main->form->command(MainCommand::Gateway1Settings)->trigger();

    QVERIFY(GatewayProxies::smsService());
    QVERIFY(m_engine->receiveTimerActive());
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("你好"));
    QTRY_COMPARE_WITH_TIMEOUT(m_db->status(id), QStringLiteral("发送成功"), 10000);
}

void TestEngineCommands::monitorPagesOpenTheCustomerEditor()
{
    // The fixed clock puts the inserted received record on the same day, so it appears among
    // today's records.
    Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("insert into SmsRecordTable(SmsTime, PhoneNumber, Status, SmsContent) "
                                  "values('2026-12-13 09:00:00', '13900000008', '接收', '你好')")));
    install();
    QuickContactsPage* page = m_monitor->quickContactsPage();
    QString caption;
    answerModals(
            this, {[&caption](QWidget* modal) {
                auto* editor = qobject_cast<CustomerEditorDialog*>(modal);
                QVERIFY(editor);
                caption = editor->windowTitle();
                editor->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("新客户"));
                editor->setMp1(QStringLiteral("13900000009"));
                editor->accept();
            }});
    page->addNewCustomer();
    QCOMPARE(caption, QStringLiteral("新增客户资料"));
    // The new customer appears at once in the quick contact list, with the mobile number set in
    // the editor.
    QCOMPARE(page->contacts()->rowCount(), 1);
    QCOMPARE(page->contacts()->contact(0).name, QStringLiteral("新客户"));
    QCOMPARE(page->contacts()->contact(0).number, QStringLiteral("13900000009"));

    // Today's records take a new customer for a record's number as the record query does.
    SmsRecordPanel* today = m_monitor->todayPanel();
    // Selects the first row, the one record inserted above.
    today->grid()->setCurrentIndex(today->grid()->model()->index(0, 0));
    answerModals(
            this, {[&caption](QWidget* modal) {
                caption = modal->windowTitle();
                modal->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("王五"));
                qobject_cast<QDialog*>(modal)->accept();
            }});
    caption.clear();
    today->addCustomer();
    QCOMPARE(caption, QStringLiteral("新增客户资料"));
    // The name entered in the second editor is stored and read back under id 1.
    QCOMPARE(m_db->value(1, QStringLiteral("Name")).toString(), QStringLiteral("王五"));
}

// The road of one SMS from the monitor's compose area to the gateway, and the area's
// gateway buttons.
void TestEngineCommands::monitorComposeAreaQueuesAndRunsTheGatewayCommands()
{
    configureGateway();
    install();
    ComposeArea* area = m_monitor->composeArea();
    QVERIFY(area->isVisible());
    // The compose area lies wholly above the monitor's pages.
    QVERIFY(area->geometry().bottom() < m_monitor->pages()->geometry().top());

    area->appendRecipient(QStringLiteral("13800138000"));
    area->setContent(QStringLiteral("你好"));
    // Yes is queued for the message box that the send button raises.
    m_dialogs.pushAnswer(QMessageBox::Yes);
    area->sendButton()->click();
    // The main window's status label reports the one row added to the send list.
    QTRY_COMPARE(m_main->form->plStatusSms()->text(), QStringLiteral("1 条成功加入发送列表!"));
    QTRY_COMPARE_WITH_TIMEOUT(m_db->count(QStringLiteral("发送成功")), 1, 10000);

    QStringList opened;
    // Two modals in order: the account window from btAccount, then the balance window from
    // btBalance.
    answerModals(this, {[&opened](QWidget* w) {
                            opened << w->windowTitle();
                            w->close();
                        },
                        [&opened](QWidget* w) {
                            opened << w->windowTitle();
                            w->close();
                        }});
    m_monitor->findChild<QPushButton*>(QStringLiteral("btAccount"))->click();
    m_monitor->findChild<QPushButton*>(QStringLiteral("btBalance"))->click();
    QCOMPARE(opened,
             (QStringList{QStringLiteral("短信网关设置"), QStringLiteral("余额查询，请点击查询余额按钮")}));

    // The simulator holds an incoming SMS for shop. Since fastEngineTimings keeps the receive
    // timer from firing by itself, it is fetched only when btReceive is clicked.
    m_sim.simulator().queueIncoming(QStringLiteral("shop"), QStringLiteral("13912345678"),
                                    QStringLiteral("回复"), QStringLiteral("2024-03-05 08:00:00"));
    m_monitor->findChild<QPushButton*>(QStringLiteral("btReceive"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->incomingList().rows().size(), 1, 10000);
}

QTEST_MAIN(TestEngineCommands)
#include "tst_enginecommands.moc"
