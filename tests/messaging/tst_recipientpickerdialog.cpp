/*
 * Tests the recipient picker dialog, and the recipient source behind it, against a customer test
 * database that each test seeds itself. The helpers insert phone rows, find buttons by object name
 * and read the customer grid's first column. fillGroups builds a two-level group tree that most
 * tests share. Each test drives the window through its group tree, grid and named buttons. It then
 * checks the numbers list, the count labels and any messages captured by the scripted dialog
 * service. Bulk adds run while the event loop keeps going, so tests wait with QTRY_VERIFY until
 * isAdding turns false before they check results.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "customers/ui/CustomerGroupTree.h"
#include "messaging/RecipientBulkAdd.h"
#include "messaging/RecipientPicker.h"
#include "messaging/ui/RecipientPickerDialog.h"
#include "util/Clock.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The type column is the number kind: the data rows below name 1 as mobile, 0 as fixed line and 2
// as fax. if_ext is always written as 1.
void addPhone(const CustomerTestDatabase& fx, int customerId, const QString& tel, int type)
{
    fx.exec(u"insert into cust_phone(Tel, type, cust_id, if_ext) values(?, ?, ?, 1)"_s,
            {tel, type, customerId});
}

QPushButton* button(const RecipientPickerDialog& window, const char* name)
{
    // Returns nullptr when no child carries that object name.
    return window.findChild<QPushButton*>(QLatin1String(name));
}

QStringList customerNames(const RecipientPickerDialog& window)
{
    QStringList names;
    // Reads whatever model the grid shows, so the list reflects the dialog's search filtering as
    // well as the chosen group.
    const QAbstractItemModel* model = window.customerGrid()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

// Groups: 1 "华东" with its subgroup 2 "上海". Customers: 1 张三 in 华东 with a mobile
// number; 2 李四 in 上海 with a mobile number; 3 王五 in 华东 with only a fax number.
void fillGroups(const CustomerTestDatabase& fx)
{
    fx.addGroup(1, u"华东"_s, -1);
    fx.addGroup(2, u"上海"_s, 1);
    // The name is stored with surrounding spaces, yet the tests expect the grid to show it trimmed
    // as 张三.
    fx.addCustomer(1, u" 张三 "_s, 1);
    fx.addCustomer(2, u"李四"_s, 2);
    fx.addCustomer(3, u"王五"_s, 1);
    // The padded number is expected back as plain 13800000001 in numbers(), so numbers are trimmed
    // before they are listed.
    addPhone(fx, 1, u" 13800000001 "_s, 1);
    addPhone(fx, 2, u"13900000002"_s, 1);
    addPhone(fx, 3, u"02188888888"_s, 2);
}

} // namespace

class TestRecipientPickerDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Recorded dialogs are cleared before each test; the clock is reset afterwards because the
    // birthday test fixes it.
    void init() { m_dialogs.clear(); }
    void cleanup() { Clock::reset(); }

    void mobileNumberRule_data();
    void mobileNumberRule();
    void customerWithoutMobileNumberIsTold();
    void aNumberIsListedOnce();
    void parentGroupListsOnlyItsOwnCustomers();
    void birthdayModeOffersOnlyTodaysBirthdays();
    void addingEveryoneShowsProgressAndKeepsTheWindowAnswering();
    void searchFiltersByNameAndKeepsAHistory();
    void removeAndClear();

private:
    ScriptedDialogService m_dialogs;
    // Declared after m_dialogs, so the service it is bound to is built first and destroyed last.
    ScriptedDialogService::Scope m_scope{m_dialogs};
};

void TestRecipientPickerDialog::mobileNumberRule_data()
{
    QTest::addColumn<QString>("tel");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("mobile");

    // With type 1 any digits count as mobile. Otherwise the number must have 11 digits starting
    // with 13 or 15, optionally preceded by a 0. So a 10-digit number, an 18 prefix or a landline
    // number do not count.
    QTest::newRow("typed mobile, any form") << u"88888"_s << 1 << true;
    QTest::newRow("13 prefix, fixed line type") << u"13812345678"_s << 0 << true;
    QTest::newRow("15 prefix, fax type") << u"15812345678"_s << 2 << true;
    QTest::newRow("leading 0 before 13") << u"013812345678"_s << 0 << true;
    QTest::newRow("leading 0 before 15") << u"015812345678"_s << 0 << true;
    QTest::newRow("too short") << u"1381234567"_s << 0 << false;
    QTest::newRow("other prefix") << u"18912345678"_s << 0 << false;
    QTest::newRow("fixed line") << u"02112345678"_s << 0 << false;
}

void TestRecipientPickerDialog::mobileNumberRule()
{
    QFETCH(QString, tel);
    QFETCH(int, type);
    QFETCH(bool, mobile);
    CustomerTestDatabase fx;
    fx.addCustomer(1, u"甲"_s);
    addPhone(fx, 1, tel, type);
    RecipientSource source(fx.db());
    // The rule must agree in two places: the per-customer lookup and the Everyone query. For a
    // single customer, the Everyone query yields a row exactly when the number is mobile.
    QCOMPARE(source.mobileNumbers(1).value(), mobile ? QStringList{tel} : QStringList());
    std::optional<QSqlQuery> everyone = source.numbers(RecipientSource::Scope::Everyone, 0, QDate());
    QVERIFY(everyone);
    QCOMPARE(everyone->next(), mobile);
}

void TestRecipientPickerDialog::customerWithoutMobileNumberIsTold()
{
    CustomerTestDatabase fx;
    fillGroups(fx);
    // The 0 is the plain mode, as opposed to RecipientPicker::birthdayMode used in the birthday
    // test.
    RecipientPickerDialog window(fx.db(), 0);
    window.groupTree()->setCurrentItem(window.groupTree()->findGroup(1));
    // Row 1 is 王五, whose only number is a fax; btAddSingle acts on the current row, so the row is
    // chosen before the click.
    window.customerGrid()->setCurrentIndex(window.customerGrid()->model()->index(1, 0));
    QCOMPARE(customerNames(window), QStringList({u"张三"_s, u"王五"_s}));
    button(window, "btAddSingle")->click();
    // The expected text keeps the dialog's own "\r\r\n" break between the two sentences.
    QCOMPARE(m_dialogs.texts(),
             QStringList({u"王五没有移动电话号码！\r\r\n请检查该客户电话列表并设置正确的号码类型!"_s}));
    QCOMPARE(window.recipients().rowCount(), 0);
}

// The same digits with a leading 0 are another number; a number met twice is listed
// once, silently for a group and with a message for a single customer.
void TestRecipientPickerDialog::aNumberIsListedOnce()
{
    CustomerTestDatabase fx;
    fillGroups(fx);
    // 赵六 has 013800000001 as a fixed-line number, which still counts as mobile by prefix, and
    // 13800000001 as mobile, the same number 张三 has.
    fx.addCustomer(4, u"赵六"_s, 1);
    addPhone(fx, 4, u"013800000001"_s, 0);
    addPhone(fx, 4, u"13800000001"_s, 1);
    RecipientPickerDialog window(fx.db(), 0);
    window.groupTree()->setCurrentItem(window.groupTree()->findGroup(1));
    QCOMPARE(customerNames(window), QStringList({u"张三"_s, u"王五"_s, u"赵六"_s}));

    // The "添加" cell of 张三's row.
    window.customerGrid()->clicked(window.customerGrid()->model()->index(0, 1));
    // Only 张三's number is added, and no message is shown for a clean add.
    QCOMPARE(window.numbers(), QStringList({u"13800000001"_s}));
    QCOMPARE(window.recipients().entries().constFirst().name, u"张三"_s);
    QVERIFY(m_dialogs.shown().isEmpty());

    window.customerGrid()->setCurrentIndex(window.customerGrid()->model()->index(2, 0));
    button(window, "btAddSingle")->click();
    // 13800000001 is already listed, so the add warns; the leading-0 variant is a different number
    // and is still appended.
    QCOMPARE(m_dialogs.texts(), QStringList({u"赵六已在收信人列表中！"_s}));
    QCOMPARE(window.numbers(), QStringList({u"13800000001"_s, u"013800000001"_s}));

    m_dialogs.clear();
    // Adding the whole group finds every number already present, so nothing changes and no message
    // appears; the count label shows 2.
    button(window, "btnAddSel")->click();
    QTRY_VERIFY(!window.isAdding());
    QVERIFY(m_dialogs.shown().isEmpty());
    QCOMPARE(window.numbers(), QStringList({u"13800000001"_s, u"013800000001"_s}));
    QCOMPARE(window.numberCount()->text(), u"号码数:2"_s);
}

void TestRecipientPickerDialog::parentGroupListsOnlyItsOwnCustomers()
{
    CustomerTestDatabase fx;
    fillGroups(fx);
    RecipientPickerDialog window(fx.db(), 0);
    QCOMPARE(window.objectName(), u"FrmAddPhone"_s);
    QCOMPARE(window.windowTitle(), u"收信人"_s);
    // The first node is chosen when the window opens: the default group, empty here.
    QCOMPARE(window.groupTree()->currentItem()->text(0), u"默认分组"_s);
    QCOMPARE(window.customerCount()->text(), u"客户数:0"_s);

    // Group 1 lists 张三 and 王五 but not 李四, who belongs to subgroup 2.
    window.groupTree()->setCurrentItem(window.groupTree()->findGroup(1));
    QCOMPARE(customerNames(window), QStringList({u"张三"_s, u"王五"_s}));
    QCOMPARE(window.customerCount()->text(), u"客户数:2"_s);
    // Adding the group skips 王五's fax number without a message, leaving only 张三's mobile.
    button(window, "btnAddSel")->click();
    QTRY_VERIFY(!window.isAdding());
    QCOMPARE(window.numbers(), QStringList({u"13800000001"_s}));

    window.groupTree()->findGroup(1)->setExpanded(true);
    window.groupTree()->setCurrentItem(window.groupTree()->findGroup(2));
    QCOMPARE(customerNames(window), QStringList({u"李四"_s}));
    // Adding everyone appends 李四's number and does not repeat 张三's.
    button(window, "btnAddAll")->click();
    QTRY_VERIFY(!window.isAdding());
    QCOMPARE(window.numbers(), QStringList({u"13800000001"_s, u"13900000002"_s}));
}

void TestRecipientPickerDialog::birthdayModeOffersOnlyTodaysBirthdays()
{
    // On 8 March, customers 2 and 3 (born 03-08) have a birthday and customer 1 (03-09) does not;
    // the birth year plays no part.
    Clock::setFixed(QDateTime(QDate(2026, 3, 8), QTime(9, 0)));
    CustomerTestDatabase fx;
    fillGroups(fx);
    fx.exec(u"update cust_info set birthday = '1980-03-08' where cust_id in (2, 3)"_s);
    fx.exec(u"update cust_info set birthday = '1980-03-09' where cust_id = 1"_s);
    RecipientPickerDialog window(fx.db(), RecipientPicker::birthdayMode);
    // In birthday mode the group tree is replaced by one node that holds today's birthday
    // customers.
    QCOMPARE(window.groupTree()->topLevelItemCount(), 1);
    QCOMPARE(window.groupTree()->topLevelItem(0)->text(0), u"所有生日客户"_s);
    QCOMPARE(customerNames(window), QStringList({u"李四"_s, u"王五"_s}));

    // 王五 has only a fax number, so the birthday group yields just 李四's number.
    button(window, "btnAddSel")->click();
    QTRY_VERIFY(!window.isAdding());
    const QStringList byGroup = window.numbers();
    QCOMPARE(byGroup, QStringList({u"13900000002"_s}));
    button(window, "btnClr")->click();
    // Adding everyone in birthday mode gives the same list, so "everyone" is limited to today's
    // birthdays too.
    button(window, "btnAddAll")->click();
    QTRY_VERIFY(!window.isAdding());
    QCOMPARE(window.numbers(), byGroup);

    // A refresh rebuilds the tree in the same single-node form.
    button(window, "btnRefresh")->click();
    QCOMPARE(window.groupTree()->topLevelItemCount(), 1);
}

void TestRecipientPickerDialog::addingEveryoneShowsProgressAndKeepsTheWindowAnswering()
{
    CustomerTestDatabase fx;
    // Two full slices of RecipientBulkAdd::sliceRows plus ten rows, so the add takes more than one
    // slice and can be observed part way through.
    const int customers = RecipientBulkAdd::sliceRows * 2 + 10;
    // The recursive CTE yields ids 1 to customers, named c1, c2 and so on, all in group -999.
    fx.exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "insert into cust_info(cust_id, cust_name, group_id) select i, 'c' || i, -999 from n"_s,
            {customers});
    // Each number is 139 followed by the id zero-padded to 8 digits, for example id 7 gives
    // 13900000007. Every customer thus gets a distinct 11-digit mobile number of type 1.
    fx.exec(u"insert into cust_phone(Tel, type, cust_id) select '139' || substr('0000000' || cust_id, -8), "
            u"1, "
            "cust_id from cust_info"_s);
    RecipientPickerDialog window(fx.db(), 0);
    // The window must be exposed for the progress bar's isVisible to be true.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    button(window, "btnAddAll")->click();
    // The click returns while the add is still running, and the bar's maximum equals the number of
    // customers to go through.
    QVERIFY(window.isAdding());
    QVERIFY(window.progressBar()->isVisible());
    QCOMPARE(window.progressBar()->maximum(), customers);
    QVERIFY(!button(window, "btnOk")->isEnabled());
    // OK waits for the whole list.
    window.accept();
    QVERIFY(window.isVisible());

    // A value above zero while still adding shows that events are processed between slices.
    QTRY_VERIFY(window.progressBar()->value() > 0 && window.isAdding());
    QTRY_VERIFY(!window.isAdding());
    QVERIFY(!window.progressBar()->isVisible());
    QCOMPARE(window.recipients().rowCount(), customers);
    QCOMPARE(window.numberCount()->text(), u"号码数:"_s + QString::number(customers));
    QVERIFY(button(window, "btnOk")->isEnabled());
    button(window, "btnOk")->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TestRecipientPickerDialog::searchFiltersByNameAndKeepsAHistory()
{
    CustomerTestDatabase fx;
    fillGroups(fx);
    RecipientPickerDialog window(fx.db(), 0);
    window.groupTree()->setCurrentItem(window.groupTree()->findGroup(1));
    QComboBox* search = window.searchBox();
    QCOMPARE(search->lineEdit()->placeholderText(), u"快速搜索"_s);
    // The surrounding spaces are ignored, and the grid narrows to names containing 王.
    search->setEditText(u" 王 "_s);
    QCOMPARE(customerNames(window), QStringList({u"王五"_s}));
    // Finishing editing twice with the same text leaves a single trimmed history entry, so
    // duplicates are not added again.
    Q_EMIT search->lineEdit()->editingFinished();
    Q_EMIT search->lineEdit()->editingFinished();
    QCOMPARE(search->count(), 1);
    QCOMPARE(search->itemText(0), u"王"_s);
    // An empty search text restores the group's full list.
    search->setEditText(QString());
    QCOMPARE(customerNames(window), QStringList({u"张三"_s, u"王五"_s}));
}

void TestRecipientPickerDialog::removeAndClear()
{
    CustomerTestDatabase fx;
    fillGroups(fx);
    RecipientPickerDialog window(fx.db(), 0);
    // The window opens on the empty default group, and adding everyone lists the two mobile
    // numbers, 张三's and 李四's.
    button(window, "btnAddAll")->click();
    QTRY_VERIFY(!window.isAdding());
    QCOMPARE(window.recipients().rowCount(), 2);
    QPushButton* remove = button(window, "btnDel");
    // Remove stays disabled until a recipient row is selected.
    QVERIFY(!remove->isEnabled());
    window.recipientGrid()->selectRow(0);
    QVERIFY(remove->isEnabled());
    // Selecting row 0 removes its number, so the number from row 1 is kept to check what remains.
    const QString second = window.numbers().at(1);
    remove->click();
    QCOMPARE(window.numbers(), QStringList{second});
    QCOMPARE(window.numberCount()->text(), u"号码数:1"_s);
    button(window, "btnClr")->click();
    QCOMPARE(window.recipients().rowCount(), 0);
    QCOMPARE(window.numberCount()->text(), u"号码数:0"_s);
    // After clearing there is no selection, so remove is disabled again.
    QVERIFY(!remove->isEnabled());
}

QTEST_MAIN(TestRecipientPickerDialog)
#include "tst_recipientpickerdialog.moc"
