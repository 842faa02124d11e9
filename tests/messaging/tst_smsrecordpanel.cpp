/*
 * Tests the SMS record panel, covering queries by date, number and status, and the filter model
 * over the record model. Other cases cover who may delete, the view panel, and compose actions
 * routed through replaceable handlers. The last case opens the customer editor from a record
 * inside the main window fixture. init fixes the clock to noon on day and logs in with user id 0,
 * which the delete test treats as the administrator; fill seeds four records. The scripted dialog
 * service records message boxes and answers them from pushed answers.
 */
#include "../customers/CustomerTestDatabase.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "core/LoginSession.h"
#include "customers/ui/CustomerEditorDialog.h"
#include "messaging/SmsRecordFilterModel.h"
#include "messaging/SmsRecordModel.h"
#include "messaging/ui/RecordQueryCommands.h"
#include "messaging/ui/SmsRecordPanel.h"
#include "util/Clock.h"
#include "util/ui/GridFooter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The date of init's fixed clock; three of fill's four records fall on it.
const QDate day(2026, 12, 13);

// Three records of the day: 1 张三 13900000001 received, 2 (no name) 13900000002 sent,
// 3 李四 10 failed; and one of the day before.
void fill(const QSqlDatabase& db, const QString& longText = u"第二条"_s)
{
    // One prepared statement is reused for every row; addBindValue binds in order, so each row's
    // values follow the column list.
    QSqlQuery q(db);
    q.prepare(
            u"insert into SmsRecordTable(SmsTime, Name, PhoneNumber, Status, SmsContent) values(?, ?, ?, ?, ?)"_s);
    const QList<QVariantList> rows{
            {u"2026-12-13 08:00:00"_s, u"张三"_s, u"13900000001"_s, u"接收"_s, u"第一条"_s},
            {u"2026-12-13 09:00:00"_s, QString(), u"13900000002"_s, u"发送成功"_s, longText},
            {u"2026-12-13 10:00:00"_s, u"李四"_s, u"10"_s, u"发送失败"_s, u"第三条"_s},
            {u"2026-12-12 10:00:00"_s, u"王五"_s, u"13900000004"_s, u"接收"_s, u"昨天"_s},
    };
    for (const QVariantList& row : rows) {
        for (const QVariant& value : row)
            q.addBindValue(value);
        // QVERIFY inside a void helper returns from fill only; the calling test goes on.
        QVERIFY(q.exec());
    }
}

QString text(const QString& sql, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // "(none)" stands for a failed query or no row, so a comparison fails with a readable value.
    return q.exec(sql) && q.next() ? q.value(0).toString() : u"(none)"_s;
}

QAction* menuAction(const SmsRecordPanel& panel, const QString& name)
{
    // Returns the first menu action with that object name, or nullptr if none has it.
    for (QAction* action : panel.recordMenu()->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Selects grid rows (of the shown order) one after another, as Ctrl+click does.
void select(SmsRecordPanel& panel, const QList<int>& rows)
{
    QTableView* grid = panel.grid();
    grid->clearSelection();
    for (const int row : rows)
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The last listed row becomes current without changing the selection, so actions that use the
    // current row see the last one.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(rows.last(), 0),
                                            QItemSelectionModel::NoUpdate);
}

} // namespace

class TestSmsRecordPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void queryFromTheCriteria();
    void deleteAsksAndIsForTheAdministrator_data();
    void deleteAsksAndIsForTheAdministrator();
    void viewShowsALongTextInFull();
    void composeActions();
    void actionsOnAnEmptyListDoNothing();
    void customerEditorFromARecord();

private:
    ScriptedDialogService m_dialogs;
    // Held by pointer so the scope is created in init after the service is cleared and destroyed
    // in cleanup, once per test.
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestSmsRecordPanel::init()
{
    m_dialogs.clear();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
    Clock::setFixed(QDateTime(day, QTime(12, 0)));
    LoginSession::current() = LoginSession{u"admin"_s, 0};
}

void TestSmsRecordPanel::cleanup()
{
    m_scope.reset();
    Clock::reset();
}

void TestSmsRecordPanel::queryFromTheCriteria()
{
    CustomerTestDatabase fx;
    fill(fx.db());
    SmsRecordPanel panel(fx.db());
    QCOMPARE(panel.objectName(), u"frmQrySms"_s);
    // Nothing is read until a query runs.
    QCOMPARE(panel.recordModel()->rowCount(), 0);

    // Enter in the start date moves on to the end date, where it runs the query.
    panel.show();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    auto* from = panel.findChild<QDateEdit*>(u"bDate"_s);
    auto* to = panel.findChild<QDateEdit*>(u"eDate"_s);
    from->setFocus();
    // Return in the start date only moves focus; the query waits for Return in the end date.
    QTest::keyClick(from, Qt::Key_Return);
    QTRY_VERIFY(to->hasFocus());
    QCOMPARE(panel.recordModel()->rowCount(), 0);
    QTest::keyClick(to, Qt::Key_Return);
    QCOMPARE(panel.recordModel()->rowCount(), 3);

    // The dates start at today; Enter in a criterion runs the query.
    auto* tel = panel.findChild<QLineEdit*>(u"edTel"_s);
    // The partial number matches 13900000001 and 13900000002 but not 10. Rows show newest first,
    // so row 0 is the 09:00 record.
    tel->setText(u"1390000000"_s);
    QTest::keyClick(tel, Qt::Key_Return);
    QCOMPARE(panel.filterModel()->rowCount(), 2);
    QCOMPARE(panel.grid()->model()->index(0, SmsRecordModel::NumberColumn).data().toString(),
             u"13900000002"_s);
    // The footer counts the filtered rows.
    QCOMPARE(panel.findChild<GridFooter*>()->text(), u"共 2 条"_s);

    // The status list filters the rows read; the next query asks for that status only.
    tel->clear();
    // Starting a day earlier brings in yesterday's record, giving 4.
    panel.findChild<QDateEdit*>(u"bDate"_s)->setDate(day.addDays(-1));
    panel.findChild<QPushButton*>(u"cxButton1"_s)->click();
    QCOMPARE(panel.filterModel()->rowCount(), 4);
    auto* status = panel.findChild<QComboBox*>(u"cbStatus"_s);
    // Changing the status filters the rows already read without a new query; the next runQuery
    // then fetches only that status, and 所有 fetches all again.
    status->setCurrentText(u"接收"_s);
    QCOMPARE(panel.filterModel()->rowCount(), 2);
    QCOMPARE(panel.recordModel()->rowCount(), 4);
    QCOMPARE(panel.findChild<GridFooter*>()->text(), u"共 2 条"_s);
    panel.runQuery();
    QCOMPARE(panel.recordModel()->rowCount(), 2);
    status->setCurrentText(u"所有"_s);
    panel.runQuery();
    QCOMPARE(panel.recordModel()->rowCount(), 4);

    // The quick search box replaces the status filter.
    status->setCurrentText(u"发送失败"_s);
    panel.findChild<QLineEdit*>(u"cbSearch"_s)->setText(u"1390"_s);
    QCOMPARE(panel.filterModel()->rowCount(), 3);
}

void TestSmsRecordPanel::deleteAsksAndIsForTheAdministrator_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("left");

    // An administrator answering yes deletes 2 of today's 3 records, and answering no keeps them.
    // Another user gets a disabled action, no question and no deletion.
    QTest::newRow("administrator, yes") << 0 << QMessageBox::Yes << 1;
    QTest::newRow("administrator, no") << 0 << QMessageBox::No << 3;
    QTest::newRow("other user") << 4 << QMessageBox::Yes << 3;
}

void TestSmsRecordPanel::deleteAsksAndIsForTheAdministrator()
{
    QFETCH(int, userId);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, left);

    LoginSession::current() = LoginSession{u"user"_s, userId};
    CustomerTestDatabase fx;
    fill(fx.db());
    SmsRecordPanel panel(fx.db());
    panel.runQuery();
    QAction* remove = menuAction(panel, u"miDelete"_s);
    QCOMPARE(remove->isEnabled(), userId == 0);

    // Rows 0 and 2 in newest-first order are 李四's 10 and 张三's record, leaving the 13900000002
    // record.
    select(panel, {0, 2});
    m_dialogs.pushAnswer(answer);
    // The rule holds however the deletion is asked for.
    if (remove->isEnabled())
        remove->trigger();
    else
        panel.deleteRecords();
    // Only today's records are counted, since yesterday's was never in the query.
    QCOMPARE(fx.count(u"select count(*) from SmsRecordTable where SmsTime >= '2026-12-13'"_s), left);
    QCOMPARE(panel.recordModel()->rowCount(), left);
    if (userId == 0)
        QCOMPARE(m_dialogs.texts().value(0), u"确定要删除通话记录吗？"_s);
    else
        QVERIFY(m_dialogs.shown().isEmpty());
    if (left == 1)
        QCOMPARE(text(u"select PhoneNumber from SmsRecordTable where SmsTime >= '2026-12-13'"_s, fx.db()),
                 u"13900000002"_s);
}

void TestSmsRecordPanel::viewShowsALongTextInFull()
{
    CustomerTestDatabase fx;
    QString longText;
    // Lines are appended until the text reaches 10000 characters, then it is cut to exactly 10000.
    for (int i = 0; longText.size() < 10000; ++i)
        longText += u"第%1行：很长的短信内容。\n"_s.arg(i);
    longText.truncate(10000);
    fill(fx.db(), longText);
    SmsRecordPanel panel(fx.db());
    panel.resize(800, 600);
    panel.show();
    panel.runQuery();
    // Row 1 is the 09:00 record that carries the long text.
    panel.grid()->setCurrentIndex(panel.grid()->model()->index(1, 0));

    menuAction(panel, u"miView"_s)->trigger();
    QVERIFY(panel.viewPanel()->isVisible());
    QCOMPARE(panel.viewText()->toPlainText(), longText);
    QCOMPARE(panel.viewPanel()->findChild<QLabel*>(u"viewCaption"_s)->text(), u"查看短信 (13900000002)"_s);
    // Waited for, since the scroll range is set only once the text has been laid out.
    QTRY_VERIFY(panel.viewText()->verticalScrollBar()->maximum() > 0);
    // The grid shows the start of it on one line.
    const QString shown = panel.grid()->model()->index(1, SmsRecordModel::ContentColumn).data().toString();
    // The grid cell is cut to shownContentLength and its line breaks are removed.
    QCOMPARE(shown.size(), SmsRecordModel::shownContentLength);
    QVERIFY(!shown.contains(QLatin1Char('\n')));
    panel.viewPanel()->findChild<QToolButton*>(u"closeViewSms"_s)->click();
    QVERIFY(!panel.viewPanel()->isVisible());
}

void TestSmsRecordPanel::composeActions()
{
    CustomerTestDatabase fx;
    fill(fx.db());
    SmsRecordPanel panel(fx.db());
    QStringList notices;
    SmsRecordPanelHandlers handlers;
    // Only notice is set here, with no compose handler, so each compose action reports that the
    // feature is not open.
    handlers.notice = [&](const QString& t) { notices.append(t); };
    panel.setHandlers(handlers);
    panel.runQuery();

    // Until the compose window exists, each action says so.
    select(panel, {1});
    for (const QString& name : {u"miReply"_s, u"miForward"_s, u"miResend"_s})
        menuAction(panel, name)->trigger();
    // QStringList(3, ...) holds three copies of the same notice.
    QCOMPARE(notices, QStringList(3, u"此功能尚未开放"_s));

    QList<ComposeRequest> requests;
    handlers.compose = [&](const ComposeRequest& request, QWidget*) { requests.append(request); };
    panel.setHandlers(handlers);
    // Rows shown: 0 李四 "10", 1 (no name) 13900000002, 2 张三 13900000001.
    select(panel, {2, 0, 1});
    // Resend lists the numbers in selection order and takes its text from the current row, row 1.
    panel.resendRecords();
    QCOMPARE(requests.last().numbers, (QStringList{u"13900000001"_s, u"10"_s, u"13900000002"_s}));
    QCOMPARE(requests.last().text, u"第二条"_s);
    select(panel, {0});
    panel.replyToRecord();
    // Replying to 李四's record with number 10 gives an empty recipient list.
    QCOMPARE(requests.last().numbers, QStringList());

    // The view panel's buttons work on the message it shows, and close it.
    select(panel, {2});
    // The view shows row 2, 张三's message; changing the selection afterwards does not change what
    // its buttons act on.
    panel.viewMessage();
    select(panel, {1});
    panel.viewPanel()->findChild<QPushButton*>(u"btReply"_s)->click();
    QCOMPARE(requests.last().numbers, QStringList{u"13900000001"_s});
    panel.viewPanel()->findChild<QPushButton*>(u"btForward"_s)->click();
    QCOMPARE(requests.last().text, u"第一条"_s);
    QVERIFY(requests.last().forwarding);
    // The buttons closed the view panel.
    QVERIFY(!panel.viewPanel()->isVisibleTo(&panel));
}

void TestSmsRecordPanel::actionsOnAnEmptyListDoNothing()
{
    CustomerTestDatabase fx;
    SmsRecordPanel panel(fx.db());
    int calls = 0;
    SmsRecordPanelHandlers handlers;
    handlers.notice = [&](const QString&) { ++calls; };
    handlers.compose = [&](const ComposeRequest&, QWidget*) { ++calls; };
    handlers.addCustomer = [&](const QString&, QWidget*) -> std::optional<QString> {
        ++calls;
        return std::nullopt;
    };
    panel.setHandlers(handlers);
    panel.runQuery();
    // Every record menu action is triggered on an empty list, and none may call a handler, show a
    // dialog or open the view.
    for (QAction* action : panel.recordMenu()->actions())
        action->trigger();
    QCOMPARE(calls, 0);
    QVERIFY(m_dialogs.shown().isEmpty());
    QVERIFY(!panel.viewPanel()->isVisibleTo(&panel));
}

void TestSmsRecordPanel::customerEditorFromARecord()
{
    TestHome home;
    MainWindowFixture s;
    QVERIFY(s.dmOpened);
    const QSqlDatabase db = s.dm.connData();
    fill(db);
    // Installs the record query commands on the main window before the navigation entry and menu
    // command are triggered.
    installRecordQueryCommands(*s.form);

    // The navigation button and the menu entry both open the one record query.
    s.form->navigationAction(NavigationCommand::SmsRecordQuery)->trigger();
    auto* panel = s.form->mdiArea()->findChild<SmsRecordPanel*>();
    QVERIFY(panel);
    // The menu command reuses the panel already open instead of adding a second one.
    s.form->command(MainCommand::SmsRecordQuery)->trigger();
    QCOMPARE(s.form->mdiArea()->findChildren<SmsRecordPanel*>().size(), 1);
    panel->runQuery();

    // A new customer for the unnamed record's number: the number is stored once, and
    // the record takes the customer's name.
    select(*panel, {1});
    QString caption;
    // The callback handles the next modal dialog: it notes the caption, fills in the name and
    // accepts.
    answerModals(this, {[&](QWidget* modal) {
                     caption = modal->windowTitle();
                     modal->findChild<QLineEdit*>(u"cust_name"_s)->setText(u"新客户"_s);
                     qobject_cast<QDialog*>(modal)->accept();
                 }});
    menuAction(*panel, u"miAddCustomer"_s)->trigger();
    QCOMPARE(caption, u"新增客户资料"_s);
    QSqlQuery q(db);
    // The number is stored exactly once, and its customer id is used to look up the new name.
    QVERIFY(q.exec(u"select count(*), min(cust_id) from cust_phone where Tel = '13900000002'"_s) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    const int customerId = q.value(1).toInt();
    QCOMPARE(text(u"select cust_name from cust_info where cust_id = %1"_s.arg(customerId), db), u"新客户"_s);
    QCOMPARE(text(u"select Name from SmsRecordTable where PhoneNumber = '13900000002'"_s, db), u"新客户"_s);
    // The grid row is refreshed with the new name as well as the table.
    QCOMPARE(panel->grid()->model()->index(1, SmsRecordModel::NameColumn).data().toString(), u"新客户"_s);

    // Changing that customer renames the record.
    answerModals(this, {[&](QWidget* modal) {
                     caption = modal->windowTitle();
                     modal->findChild<QLineEdit*>(u"cust_name"_s)->setText(u"老客户"_s);
                     qobject_cast<QDialog*>(modal)->accept();
                 }});
    menuAction(*panel, u"miEditCustomer"_s)->trigger();
    QCOMPARE(caption, u"修改客户资料"_s);
    QCOMPARE(text(u"select Name from SmsRecordTable where PhoneNumber = '13900000002'"_s, db), u"老客户"_s);

    // A number that belongs to no customer opens nothing.
    select(*panel, {0});
    menuAction(*panel, u"miEditCustomer"_s)->trigger();
    // A number with no customer opens no modal dialog, and the record keeps its name.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(text(u"select Name from SmsRecordTable where PhoneNumber = '10'"_s, db), u"李四"_s);
}

QTEST_MAIN(TestSmsRecordPanel)
#include "tst_smsrecordpanel.moc"
