/*
 * Drives the customer search dialog and the customer search frame against a fresh test database,
 * checking their controls, search results, context-menu commands and the prompts they raise. Most
 * tests call fill to load 130 customers, run a search by pressing Return in a box or by calling
 * runSearch, and read the shown rows back as id lists through shownIds. Commands are reached by
 * object name through action and then triggered. Message boxes go to the m_dialogs member, which
 * records every prompt and can be given answers with pushAnswer; init empties it before each test.
 * Editing, dialling and notices are supplied as lambdas through setHandlers.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "core/LoginSession.h"
#include "customers/ui/CustomerResultView.h"
#include "customers/ui/CustomerSearchDialog.h"
#include "customers/ui/CustomerSearchFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Finds a menu command by object name, not by position, and returns nullptr when no action has
// that name. Callers trigger the result at once, so they depend on the object names that
// dialogHasItsControls pins down.
QAction* action(QMenu* menu, const QString& name)
{
    for (QAction* a : menu->actions()) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

// Lists the customer id of each row the result model has loaded so far, in display order. With
// batched loading this is only the fetched rows, not every match.
QList<int> shownIds(const CustomerResultView* view)
{
    QList<int> ids;
    for (int row = 0; row < view->resultModel()->rowCount(); ++row)
        ids.append(view->resultModel()->customerId(row));
    return ids;
}

} // namespace

// Each test builds its own CustomerTestDatabase, so no rows carry over between tests. The scripted
// dialog service is the only state shared across test functions.
class TestCustomerSearchWindows : public QObject
{
    Q_OBJECT

private:
    // Customers 1..130; 1 张三 (two numbers, sex 0), 2 李四 (no number, sex 1), the rest
    // "客户N" in 福州.
    void fill(const CustomerTestDatabase& fx)
    {
        QSqlQuery q(fx.db());
        // One transaction wraps all 130 inserts. The prepared statement is reused, with the four
        // values bound again on each pass in column order.
        fx.db().transaction();
        q.prepare(u"insert into cust_info(cust_id, cust_name, sex, addr) values(?, ?, ?, ?)"_s);
        for (int id = 1; id <= 130; ++id) {
            q.addBindValue(id);
            q.addBindValue(id == 1 ? u"张三"_s : id == 2 ? u"李四"_s : u"客户%1"_s.arg(id));
            // Customer 1 gets sex 0 and customer 2 gets sex 1. Every other customer gets a null
            // value, which the frame test expects to show as its own third caption.
            q.addBindValue(id <= 2 ? QVariant(id - 1) : QVariant());
            // Addresses end in the customer's id. The address search for 市12 therefore matches
            // customer 12 and customers 120 to 129.
            q.addBindValue(u"福州市%1号"_s.arg(id));
            q.exec();
        }
        fx.db().commit();
        // Only customer 1 gets numbers: a type 1 mobile and a type 2 fixed line. Customer 2 has
        // none, which the dial-menu and quick-contact tests rely on.
        fx.exec(u"insert into cust_phone(Tel, type, cust_id) values('13900000001', 1, 1), ('059100000001', 2, 1)"_s);
    }

private Q_SLOTS:
    // m_dialogs is a member shared by all test functions, so prompts recorded by the previous test
    // are cleared first.
    void init() { m_dialogs.clear(); }

    void dialogHasItsControls();
    void enterInAnyBoxSearches_data();
    void enterInAnyBoxSearches();
    void okHandsBackTheSelectedNumbers();
    void numbersPopupListsTheFocusedCustomersNumbers();
    void specialListsAskAndReport_data();
    void specialListsAskAndReport();
    void dialMenuAndMissingHandlers();
    void editResynchronisesMirroredNumbers();
    void catalogueSetsCaptionsAndVisibility();
    void frameListsEveryoneNewestFirstInBatches();
    void frameAddsToQuickContacts();
    void framePagesDoNotHoldTheFileOpenForReading();

private:
    ScriptedDialogService m_dialogs;
    // Declared after m_dialogs, so by the language rules m_scope is built after it and destroyed
    // before it.
    ScriptedDialogService::Scope m_scope{m_dialogs};
};

// Checks the object names, captions and tooltips that other tests find controls by. The menu list
// skips separators and must match in order. The cust_id column exists in the model but must be
// hidden in the view.
void TestCustomerSearchWindows::dialogHasItsControls()
{
    CustomerTestDatabase fx;
    CustomerSearchDialog dialog(fx.db());
    QCOMPARE(dialog.objectName(), u"frmQryCust2"_s);
    QCOMPARE(dialog.windowTitle(), u"查询客户资料"_s);
    QCOMPARE(dialog.nameEdit()->objectName(), u"edCustName2"_s);
    QCOMPARE(dialog.nameEdit()->toolTip(), u"公司名称或客户名称"_s);
    QCOMPARE(dialog.addrEdit()->toolTip(), u"输入地址模糊查询"_s);
    QCOMPARE(dialog.searchButton()->text(), u" 查询(&Q)"_s);
    QStringList buttons;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        buttons.append(b->objectName() + u'=' + b->text());
    QVERIFY(buttons.contains(u"cxButton1=确定(&Y)"_s));
    QVERIFY(buttons.contains(u"SpeedButton1=取消(&C)"_s));
    QStringList menu;
    for (const QAction* a : dialog.popupMenu()->actions()) {
        if (!a->isSeparator())
            menu.append(a->objectName() + u'=' + a->text());
    }
    QCOMPARE(menu, QStringList({u"N2=修改客户资料"_s, u"N4=编辑业务往来记录"_s, u"N1=查看通话及业务记录"_s,
                                u"CustNoRecord=加入不录音名单"_s, u"N9=加入拒接名单"_s, u"N7=自动拨号"_s}));
    QCOMPARE(dialog.resultView()->resultModel()->headerData(0, Qt::Horizontal).toString(), u"电话"_s);
    QVERIFY(dialog.resultView()->isColumnHidden(dialog.resultView()->resultModel()->columnOf(u"cust_id"_s)));
}

// Each row types the same text into one box of both windows. The dialog lists matches in ascending
// id order and the frame in descending order: for 市12 the dialog shows 12, 120…129 and the frame
// shows 129…120, 12. The number 0591 matches only customer 1's fixed line.
void TestCustomerSearchWindows::enterInAnyBoxSearches_data()
{
    QTest::addColumn<int>("box"); // 0 name, 1 number, 2 address
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("dialogIds");
    QTest::addColumn<QList<int>>("frameIds");
    QTest::newRow("name") << 0 << "张" << QList<int>({1}) << QList<int>({1});
    QTest::newRow("number") << 1 << "0591" << QList<int>({1}) << QList<int>({1});
    QTest::newRow("address") << 2 << "市12"
                             << QList<int>({12, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129})
                             << QList<int>({129, 128, 127, 126, 125, 124, 123, 122, 121, 120, 12});
    QTest::newRow("no match") << 0 << "龘" << QList<int>() << QList<int>();
}

void TestCustomerSearchWindows::enterInAnyBoxSearches()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QList<int>, dialogIds);
    QFETCH(QList<int>, frameIds);
    CustomerTestDatabase fx;
    fill(fx);
    CustomerSearchDialog dialog(fx.db());
    CustomerSearchFrame frame(fx.db());
    QList<QLineEdit*> dialogBoxes{dialog.nameEdit(), dialog.telEdit(), dialog.addrEdit()};
    QList<QLineEdit*> frameBoxes{frame.nameEdit(), frame.telEdit(), frame.addrEdit()};
    dialogBoxes.at(box)->setText(text);
    frameBoxes.at(box)->setText(text);
    QTest::keyClick(dialogBoxes.at(box), Qt::Key_Return);
    QTest::keyClick(frameBoxes.at(box), Qt::Key_Return);
    QCOMPARE(shownIds(dialog.resultView()), dialogIds);
    QCOMPARE(shownIds(frame.resultView()), frameIds);
    // A search that finds nothing, as in the "no match" row, must still raise no prompt in either
    // window.
    QVERIFY(m_dialogs.shown().isEmpty());
}

// In AllNumbers mode, accepting returns every number of every selected customer, in row order,
// with one name per number. chosenCustomerId follows the current row, not the selection.
void TestCustomerSearchWindows::okHandsBackTheSelectedNumbers()
{
    CustomerTestDatabase fx;
    fill(fx);
    fx.exec(u"insert into cust_phone(Tel, type, cust_id) values('13900000003', 1, 3)"_s);
    CustomerSearchDialog dialog(fx.db());
    dialog.picker().setMode(CustomerPicker::AllNumbers);
    dialog.runSearch();
    // Only the first 100 of the 130 customers are loaded after the search.
    QCOMPARE(dialog.resultView()->resultModel()->rowCount(), 100);
    // selectRow makes row 2 (customer 3) current. The extra select adds row 0 (customer 1) to the
    // selection without moving the current row.
    dialog.resultView()->selectRow(2);
    dialog.resultView()->selectionModel()->select(dialog.resultView()->model()->index(0, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.picker().chosenCustomerId(), 3);
    // Customer 1's two numbers come before customer 3's single number, and the name repeats for
    // each number.
    QCOMPARE(dialog.picker().numbers(), QStringList({u"13900000001"_s, u"059100000001"_s, u"13900000003"_s}));
    QCOMPARE(dialog.picker().names(), QStringList({u"张三"_s, u"张三"_s, u"客户3"_s}));

    // Double-click closes with OK as well; nothing selected leaves the lists empty.
    dialog.resultView()->clearSelection();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.resultView()->setCurrentIndex(dialog.resultView()->model()->index(1, 1));
    dialog.resultView()->clearSelection();
    // Emitting doubleClicked on row 1 (customer 2) accepts the dialog. With the selection cleared,
    // the number list comes back empty, yet the chosen id is still taken from the current row.
    Q_EMIT dialog.resultView()->doubleClicked(dialog.resultView()->model()->index(1, 1));
    QCOMPARE(accepted.size(), 1);
    QVERIFY(dialog.picker().numbers().isEmpty());
    QCOMPARE(dialog.picker().chosenCustomerId(), 2);
}

void TestCustomerSearchWindows::numbersPopupListsTheFocusedCustomersNumbers()
{
    CustomerTestDatabase fx;
    fill(fx);
    CustomerSearchDialog dialog(fx.db());
    dialog.nameEdit()->setText(u"张三"_s);
    dialog.runSearch();
    dialog.resultView()->setCurrentIndex(dialog.resultView()->model()->index(0, 0));
    // showNumbers fills the table with the current customer's numbers, one row per number.
    dialog.showNumbers();
    QTableWidget* list = dialog.numbersList();
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->item(0, 0)->text(), u"13900000001"_s);
    // Column 2 holds the number type; the second row is customer 1's fixed line, which is type 2.
    QCOMPARE(list->item(1, 2)->text(), u"2"_s);
    QVERIFY(dialog.findChild<QLabel*>() != nullptr);
}

void TestCustomerSearchWindows::specialListsAskAndReport_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("message");
    QTest::newRow("do not record") << "CustNoRecord"
                                   << "该客户的所有号码都不录音??" << 0 << false << "成功加入";
    QTest::newRow("reject calls") << "N9"
                                  << "拒接该客户的所有号码??" << 2 << false << "成功加入";
    QTest::newRow("failure") << "N9"
                             << "拒接该客户的所有号码??" << 2 << true << "加入失败，请重新加入!";
}

void TestCustomerSearchWindows::specialListsAskAndReport()
{
    QFETCH(QString, item);
    QFETCH(QString, question);
    QFETCH(int, type);
    QFETCH(bool, refuse);
    QFETCH(QString, message);
    CustomerTestDatabase fx;
    fill(fx);
    // The trigger aborts every spec_phone insert, so the command must report failure and leave the
    // table empty.
    if (refuse)
        fx.exec(u"create trigger refuse before insert on spec_phone begin select raise(abort, 'no'); end"_s);
    CustomerSearchDialog dialog(fx.db());
    dialog.nameEdit()->setText(u"张三"_s);
    dialog.runSearch();

    // Answering No to the confirmation must write nothing and show only the question.
    m_dialogs.pushAnswer(QMessageBox::No);
    action(dialog.popupMenu(), item)->trigger();
    QCOMPARE(m_dialogs.texts(), QStringList({question}));
    QCOMPARE(fx.count(u"select count(*) from spec_phone"_s), 0);

    m_dialogs.clear();
    m_dialogs.pushAnswer(QMessageBox::Yes);
    action(dialog.popupMenu(), item)->trigger();
    // After Yes, the dialog asks, writes one row per number of customer 1 (two rows), then
    // reports. On failure the report uses a different caption and no rows remain.
    QCOMPARE(m_dialogs.texts(), QStringList({question, message}));
    QCOMPARE(m_dialogs.shown().at(0).caption, u"提示"_s);
    QCOMPARE(m_dialogs.shown().at(1).caption, refuse ? u"错误"_s : u"提示"_s);
    QCOMPARE(fx.count(u"select count(*) from spec_phone where type = ? and cust_id = 1"_s, {type}),
             refuse ? 0 : 2);
}

void TestCustomerSearchWindows::dialMenuAndMissingHandlers()
{
    CustomerTestDatabase fx;
    fill(fx);
    CustomerSearchDialog dialog(fx.db());
    QStringList notices, dialled;
    CustomerSearchHandlers handlers;
    // Only a notice handler is set, so dialling, editing and business records have no handler yet.
    handlers.notice = [&](const QString& text) { notices.append(text); };
    dialog.setHandlers(handlers);
    dialog.runSearch();
    CustomerResultView* view = dialog.resultView();

    // Row 1 is customer 2, who has no numbers. Opening the dial menu yields an empty menu plus a
    // notice.
    view->setCurrentIndex(view->model()->index(1, 1));
    QMenu* menu = view->dialMenu();
    QVERIFY(menu->isEmpty());
    QCOMPARE(notices, QStringList({u"该客户没有电话号码"_s}));

    // Without an editor, dialling or business records: the commands say so.
    action(dialog.popupMenu(), u"N2"_s)->trigger();
    action(dialog.popupMenu(), u"N4"_s)->trigger();
    QCOMPARE(notices.mid(1), QStringList({u"此功能尚未开放"_s, u"此功能尚未开放"_s}));

    handlers.dial = [&](const QString& number) { dialled.append(number); };
    dialog.setHandlers(handlers);
    // Row 0 is customer 1. With a dial handler set, the menu holds both numbers, and triggering an
    // entry passes its text to the handler.
    view->setCurrentIndex(view->model()->index(0, 1));
    menu = view->dialMenu();
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(1)->text(), u"059100000001"_s);
    menu->actions().at(1)->trigger();
    QCOMPARE(dialled, QStringList({u"059100000001"_s}));
}

void TestCustomerSearchWindows::editResynchronisesMirroredNumbers()
{
    CustomerTestDatabase fx;
    fill(fx);
    CustomerSearchDialog dialog(fx.db());
    QList<int> edited;
    CustomerSearchHandlers handlers;
    // The handler edits the database behind the dialog's back and returns true, as a real editor
    // saving changes would.
    handlers.edit = [&](int customerId, QWidget*) {
        edited.append(customerId);
        fx.exec(u"update cust_info set cust_name = '张三丰', mp2 = '138 0000 0002' where cust_id = ?"_s,
                {customerId});
        return true;
    };
    dialog.setHandlers(handlers);
    dialog.nameEdit()->setText(u"张"_s);
    dialog.runSearch();
    dialog.resultView()->setCurrentIndex(dialog.resultView()->model()->index(0, 1));
    action(dialog.popupMenu(), u"N2"_s)->trigger();

    QCOMPARE(edited, QList<int>({1}));
    // After a successful edit, the dialog reloads the row, so the new name shows without a new
    // search.
    QCOMPARE(dialog.resultView()->resultModel()->customerName(0), u"张三丰"_s);
    // The mobile written to mp2 is mirrored into cust_phone with its spaces removed and if_ext set
    // to 0.
    QCOMPARE(
            fx.count(
                    u"select count(*) from cust_phone where cust_id = 1 and Tel = '13800000002' and if_ext = 0"_s),
            1);
}

void TestCustomerSearchWindows::catalogueSetsCaptionsAndVisibility()
{
    CustomerTestDatabase fx;
    // Captions and visibility come from sys_params rows with param_type_id -1, keyed by column
    // name in presave2: param_value gives the caption and a remark of '0' hides the column. The
    // rows are changed before the dialog is built, because the test expects them to be read at
    // construction.
    fx.exec(u"update sys_params set param_value = '客户姓名' where param_type_id = -1 and presave2 = 'cust_name'"_s);
    fx.exec(u"update sys_params set remark = '0' where param_type_id = -1 and presave2 = 'birthday'"_s);
    CustomerSearchDialog dialog(fx.db());
    const CustomerResultModel* model = dialog.resultView()->resultModel();
    QCOMPARE(model->headerData(model->columnOf(u"cust_name"_s), Qt::Horizontal).toString(), u"客户姓名"_s);
    // group_id keeps its caption from the unchanged catalogue row.
    QCOMPARE(model->headerData(model->columnOf(u"group_id"_s), Qt::Horizontal).toString(), u"客户分组"_s);
    QVERIFY(dialog.resultView()->isColumnHidden(model->columnOf(u"birthday"_s)));
    QVERIFY(!dialog.resultView()->isColumnHidden(model->columnOf(u"company"_s)));
}

void TestCustomerSearchWindows::frameListsEveryoneNewestFirstInBatches()
{
    CustomerTestDatabase fx;
    fill(fx);
    CustomerSearchFrame frame(fx.db());
    QCOMPARE(frame.objectName(), u"frmQryCust"_s);
    QCOMPARE(frame.windowTitle(), u"客户资料查询"_s);
    // Print stays disabled until a search has run, and the frame hides the address box that the
    // dialog shows.
    QVERIFY(!frame.printButton()->isEnabled());
    QVERIFY(frame.addrEdit()->isHidden());
    // With every box empty, the search lists all customers, newest id first.
    frame.runSearch();
    QVERIFY(frame.printButton()->isEnabled());
    CustomerResultModel* model = frame.resultView()->resultModel();
    QCOMPARE(model->rowCount(), CustomerResultModel::batchSize);
    QCOMPARE(model->customerId(0), 130);
    // The plus sign marks that more rows remain to fetch. After fetchMore loads the last 30, the
    // exact count of 130 is shown.
    QCOMPARE(frame.countLabel()->text(), u"客户数:100+"_s);
    QVERIFY(model->canFetchMore({}));
    model->fetchMore({});
    QCOMPARE(model->rowCount(), 130);
    QCOMPARE(model->customerId(129), 1);
    QCOMPARE(frame.countLabel()->text(), u"客户数:130"_s);
    const int sex = model->columnOf(u"sex"_s);
    // Row 129 is customer 1 (sex 0), row 128 is customer 2 (sex 1), and row 0 is customer 130
    // (null). Each maps to its own caption.
    QCOMPARE(model->index(129, sex).data().toString(), u"男"_s);
    QCOMPARE(model->index(128, sex).data().toString(), u"女"_s);
    QCOMPARE(model->index(0, sex).data().toString(), u"未知"_s);
    QVERIFY(frame.resultView()->isColumnHidden(CustomerResultModel::numbersColumn));
    QStringList visible;
    // Hidden actions are skipped, so exactly these three must be visible, in menu order.
    for (QAction* a : frame.popupMenu()->actions()) {
        if (a->isVisible())
            visible.append(a->text());
    }
    QCOMPARE(visible, QStringList({u"修改客户资料"_s, u"添加到常用联系人"_s, u"发送短信"_s}));
}

void TestCustomerSearchWindows::frameAddsToQuickContacts()
{
    CustomerTestDatabase fx;
    fill(fx);
    // userId is process-wide session state; the test sets it for the rows it checks and sets it
    // back to -1 at the end.
    LoginSession::current().userId = 3;
    CustomerSearchFrame frame(fx.db());
    frame.nameEdit()->setText(u"张三"_s);
    frame.runSearch();
    frame.resultView()->setCurrentIndex(frame.resultView()->model()->index(0, 1));
    // N32 runs twice for customer 1. Numbers already in quick_list are skipped silently, so the
    // row count stays 2 while each run still reports success.
    for (int i = 0; i < 2; ++i)
        action(frame.popupMenu(), u"N32"_s)->trigger();
    // A number already there is skipped without a word; the end is always announced.
    QCOMPARE(m_dialogs.texts(), QStringList({u"添加成功！"_s, u"添加成功！"_s}));
    QCOMPARE(fx.count(u"select count(*) from quick_list where cust_id = 1 and user_id = 3"_s), 2);

    m_dialogs.clear();
    // Customer 2 has no numbers, so the command adds no rows but still shows the success report.
    frame.nameEdit()->setText(u"李四"_s);
    frame.runSearch();
    action(frame.popupMenu(), u"N32"_s)->trigger();
    QCOMPARE(m_dialogs.texts(), QStringList({u"添加成功！"_s}));
    QCOMPARE(fx.count(u"select count(*) from quick_list"_s), 2);
    LoginSession::current().userId = -1;
}

// The frame reads its list a page at a time. A statement left open between pages kept
// the connection on an old state of the file, and once another program had written, the
// frame's own next write failed as "database is locked".
void TestCustomerSearchWindows::framePagesDoNotHoldTheFileOpenForReading()
{
    CustomerTestDatabase fx;
    fill(fx);
    CustomerSearchFrame frame(fx.db());
    frame.nameEdit()->setText(u"客户"_s);
    frame.runSearch();
    CustomerResultModel* model = frame.resultView()->resultModel();
    QCOMPARE(model->rowCount(), 100);
    QCOMPARE(model->customerId(0), 130);

    // A second connection writes between pages. The frame's own insert through the quick-contacts
    // command must still succeed afterwards.
    QSqlDatabase other = fx.openSecondConnection();
    QSqlQuery write(other);
    QVERIFY(write.exec(u"insert into cust_info(cust_id, cust_name) values(200, '客户200')"_s));
    frame.resultView()->setCurrentIndex(model->index(0, 1));
    action(frame.popupMenu(), u"N32"_s)->trigger();
    QCOMPARE(m_dialogs.texts(), QStringList({u"添加成功！"_s}));

    // The next page continues from customer 30 down to 3, giving 128 rows. Customers 1 and 2 do
    // not match the name, and customer 200, written after the first page, does not appear.
    model->fetchMore({});
    QCOMPARE(model->rowCount(), 128);
    QCOMPARE(model->customerId(100), 30);
    QCOMPARE(model->customerId(127), 3);
    QVERIFY(!model->canFetchMore({}));
}

QTEST_MAIN(TestCustomerSearchWindows)
#include "tst_customersearchwindows.moc"
