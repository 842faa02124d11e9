/*
 * Drives the messaging commands of the main window through MainWindowFixture. Tests either trigger
 * actions or call customer-list and record-panel methods, and answerModals captures each modal
 * that opens. The handler records the modal's object name, its title or compose contents, then
 * closes it so the test can carry on. A ScriptedDialogService scope intercepts message dialogs, so
 * tests can assert that none appeared and that the notice panel stays empty. Clock is fixed for
 * date-dependent behaviour and restored by a scope guard.
 */
#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "customers/ui/CustomerCommands.h"
#include "customers/ui/CustomerListWindow.h"
#include "messaging/ui/ComposeArea.h"
#include "messaging/ui/ComposeDialog.h"
#include "messaging/ui/MessagingCommands.h"
#include "messaging/ui/RecordQueryCommands.h"
#include "messaging/ui/SmsRecordPanel.h"
#include "util/Clock.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

class TestMessagingMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandsOpenTheWindows_data();
    void commandsOpenTheWindows();
    void customerListSendsToTheCustomersMobiles();
    void recordActionsOpenTheComposeWindow_data();
    void recordActionsOpenTheComposeWindow();
};

void TestMessagingMenu::commandsOpenTheWindows_data()
{
    QTest::addColumn<bool>("navigation");
    QTest::addColumn<MainCommand>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    // The navigation flag picks the navigation button instead of the menu command. The three send
    // commands open the same TFrmSendSMS window and differ only in caption.
    QTest::newRow("短语库管理(&T)") << false << MainCommand::PhraseLibrary << "frmSmsTempl"
                                    << "短语库管理";
    QTest::newRow("navigation button 短语库管理") << true << MainCommand::PhraseLibrary << "frmSmsTempl"
                                                  << "短语库管理";
    QTest::newRow("短信模版设置(&T)") << false << MainCommand::SmsTemplates << "frmSmsTemplate"
                                      << "短信设置";
    QTest::newRow("发送短信(&S)") << false << MainCommand::SendSms << "TFrmSendSMS"
                                  << "发送短信";
    QTest::newRow("发送节日短信(&H)") << false << MainCommand::SendHolidaySms << "TFrmSendSMS"
                                      << "节日祝福";
    QTest::newRow("发送生日短信(&B)") << false << MainCommand::SendBirthdaySms << "TFrmSendSMS"
                                      << "生日祝福";
}

void TestMessagingMenu::commandsOpenTheWindows()
{
    QFETCH(bool, navigation);
    QFETCH(MainCommand, command);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    // A day that is a holiday, so the holiday mode has nothing to say.
    Clock::setFixed(QDateTime(QDate(2024, 10, 1), QTime(9, 0)));
    // The guard restores the real clock even when a failed QCOMPARE returns early.
    const auto resetClock = qScopeGuard([] { Clock::reset(); });
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    TestHome home;
    MainWindowFixture main;
    QVERIFY(main.dmOpened);
    QVERIFY(main.form->startUp());
    installMessagingCommands(*main.form);
    // Runs after installMessagingCommands, so the messaging commands are already built. The final
    // check then expects nothing on the notice panel.
    main.form->announceUnbuiltCommands();
    QString opened;
    QString openedCaption;
    // The handler keeps the name and title of the modal, then closes it.
    answerModals(this, {[&opened, &openedCaption](QWidget* modal) {
                     opened = modal->objectName();
                     openedCaption = modal->windowTitle();
                     modal->close();
                 }});
    // Clearing here means the emptiness check after trigger() counts only dialogs shown by the
    // command itself, not any shown during start-up.
    dialogs.clear();
    QAction* action = navigation ? main.form->navigationAction(NavigationCommand::PhraseLibrary)
                                 : main.form->command(command);
    action->trigger();
    QCOMPARE(opened, window);
    QCOMPARE(openedCaption, caption);
    QVERIFY(dialogs.shown().isEmpty());
    QCOMPARE(main.form->noticePanel()->text(), QString());
}

void TestMessagingMenu::customerListSendsToTheCustomersMobiles()
{
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    TestHome home;
    MainWindowFixture main;
    QVERIFY(main.form->startUp());
    installCustomerCommands(*main.form);
    installMessagingCommands(*main.form);
    QSqlQuery q(main.form->dataModule().connData());
    QVERIFY(q.exec(
            QStringLiteral("insert into cust_info(cust_id, cust_name, group_id) values(7, '张三', -999)")));
    // Four numbers with types 1, 0, 0 and 2. Only 13800138000 and 15900001111 are expected as
    // recipients. The 0591 landline of type 0 and the type-2 entry are left out.
    QVERIFY(q.exec(QStringLiteral("insert into cust_phone(tel, type, cust_id) values('13800138000', 1, 7), "
                                  "('059187654321', 0, 7), ('15900001111', 0, 7), ('0591-1', 2, 7)")));
    CustomerListWindow* list = CustomerCommands::openCustomerList(*main.form);
    list->loadGroup(-999);
    // Making row 0 current is what lets focusedCustomerId report customer 7 for sendSms.
    list->listView()->setCurrentIndex(list->listModel()->index(0, CustomerListModel::NameColumn));
    QCOMPARE(list->focusedCustomerId(), std::optional<int>(7));
    QStringList recipients;
    QString opened;
    answerModals(this, {[&](QWidget* modal) {
                     opened = modal->objectName();
                     if (auto* compose = qobject_cast<ComposeDialog*>(modal))
                         recipients = compose->area()->recipientLines();
                     modal->close();
                 }});
    list->sendSms();
    QCOMPARE(opened, QStringLiteral("TFrmSendSMS"));
    QCOMPARE(recipients, (QStringList{QStringLiteral("13800138000"), QStringLiteral("15900001111")}));
}

void TestMessagingMenu::recordActionsOpenTheComposeWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("content");
    // Reply expects the sender as recipient and leaves content unchecked. Forward expects content
    // and no recipients. Resend expects both.
    QTest::newRow("reply") << QStringLiteral("reply") << QStringList{QStringLiteral("13800138000")}
                           << QString();
    QTest::newRow("forward") << QStringLiteral("forward") << QStringList{} << QStringLiteral("明天十点开会");
    QTest::newRow("resend") << QStringLiteral("resend") << QStringList{QStringLiteral("13800138000")}
                            << QStringLiteral("明天十点开会");
}

void TestMessagingMenu::recordActionsOpenTheComposeWindow()
{
    QFETCH(QString, action);
    QFETCH(QStringList, recipients);
    QFETCH(QString, content);
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    TestHome home;
    // The inserted record, timed 09:00 on this date, is one hour before the fixed now.
    Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    const auto restoreClock = qScopeGuard([] { Clock::reset(); });
    MainWindowFixture main;
    QVERIFY(main.form->startUp());
    installMessagingCommands(*main.form);
    installRecordQueryCommands(*main.form);
    QSqlQuery q(main.form->dataModule().connData());
    QVERIFY(q.exec(QStringLiteral("insert into SmsRecordTable(SmsTime, PhoneNumber, Status, SmsContent) "
                                  "values('2026-12-13 09:00:00', '13800138000', '接收', '明天十点开会')")));
    SmsRecordPanel* panel = RecordQueryCommands::openRecordQuery(*main.form);
    panel->runQuery();
    // QTRY_COMPARE retries until the grid holds the one record or the timeout ends.
    QTRY_COMPARE(panel->grid()->model()->rowCount(), 1);
    panel->grid()->selectRow(0);
    // The value -1 survives only if no ComposeDialog opens, which makes the mode comparison fail.
    int mode = -1;
    QStringList shownRecipients;
    QString shownContent;
    answerModals(this, {[&](QWidget* modal) {
                     if (auto* compose = qobject_cast<ComposeDialog*>(modal)) {
                         mode = int(compose->area()->mode());
                         shownRecipients = compose->area()->recipientLines();
                         shownContent = compose->area()->content();
                     }
                     modal->close();
                 }});
    if (action == QLatin1String("reply"))
        panel->replyToRecord();
    else if (action == QLatin1String("forward"))
        panel->forwardRecord();
    else
        panel->resendRecords();
    // Reply composes in Plain mode, while forward and resend open in Prepared mode.
    QCOMPARE(mode, int(action == QLatin1String("reply") ? SmsComposition::Mode::Plain
                                                        : SmsComposition::Mode::Prepared));
    QCOMPARE(shownRecipients, recipients);
    // An empty expected content, as in the reply row, skips the content check.
    if (!content.isEmpty())
        QCOMPARE(shownContent, content);
    QVERIFY(main.form->noticePanel()->text().isEmpty());
}

QTEST_MAIN(TestMessagingMenu)
#include "tst_messagingmenu.moc"
