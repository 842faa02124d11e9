/*
 * Tests CustomerDetailTabs, the tabbed pages for one customer: phone numbers, extended values,
 * files, business records and other pages. makeTabs builds the tabs on a CustomerTestDatabase that
 * holds customer 1, using that database's files folder. The Host value switches between
 * list-window and editor behaviour, such as whether the dial column is shown. Outside effects come
 * in as callbacks for opening URLs, dialling, notices and posting a pending customer. Message
 * boxes and file pickers go through the scripted dialog service, whose queued answers and recorded
 * texts the tests check.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "customers/ui/CustomerDetailTabs.h"
#include "util/ui/PropertyGrid.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrl>

class TestCustomerDetailTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void extendedValuesPage();
    void filesPage();
    void removeFileNeedsSelection();
    void businessRecordDeleteCascades_data();
    void businessRecordDeleteCascades();
    void phoneButtons();
    void listWindowNeedsACustomerForNumbers();
    void pendingNewCustomerIsPostedByPages_data();
    void pendingNewCustomerIsPostedByPages();

private:
    std::unique_ptr<CustomerTestDatabase> m_f;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
    std::unique_ptr<CustomerDetailTabs> makeTabs(CustomerDetailTabs::Host host);
};

void TestCustomerDetailTabs::init()
{
    // Every test starts with customer 1 stored.
    m_f = std::make_unique<CustomerTestDatabase>();
    m_f->addCustomer(1, QStringLiteral("张三"));
    m_dialogs.clear();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
}

void TestCustomerDetailTabs::cleanup()
{
    // The dialog scope is closed before the database it was used with is released.
    m_scope.reset();
    m_f.reset();
}

std::unique_ptr<CustomerDetailTabs> TestCustomerDetailTabs::makeTabs(CustomerDetailTabs::Host host)
{
    return std::make_unique<CustomerDetailTabs>(m_f->db(), host, CustomerFileFolder(m_f->filesFolder()));
}

void TestCustomerDetailTabs::extendedValuesPage()
{
    // Two extended field definitions of kind 0 are added: id 1 with value type 1 and height 30,
    // and id 2 with value type 3 and height 20.
    m_f->exec(QStringLiteral(
            "insert into cust_ext_object(Ext_id, ext_name, ext_filed_type, VALUE_TYPE, colheight) "
            "values(1, '预算', 0, 1, 30), (2, '网站', 0, 3, 20)"));
    auto tabs = makeTabs(CustomerDetailTabs::Host::ListWindow);
    tabs->setCustomer(1);
    tabs->setCurrentIndex(CustomerDetailTabs::ExtendedPage);
    PropertyGrid* grid = tabs->extendedGrid();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->caption(0), QStringLiteral("预算"));
    QCOMPARE(grid->editorKind(0), PropertyEditorKind::Number);
    QCOMPARE(grid->rowHeight(0), 30);
    // With no value posted yet, Save starts disabled.
    QVERIFY(!tabs->extendedSaveButton()->isEnabled());

    // valuePosted is emitted directly, as the grid would after an edit is committed; once it has
    // been emitted, Save is enabled.
    grid->setValue(1, QStringLiteral("www.example.com"));
    Q_EMIT grid->valuePosted(1, QStringLiteral("www.example.com"));
    QVERIFY(tabs->extendedSaveButton()->isEnabled());
    tabs->extendedSaveButton()->click();
    // A successful save disables the button again and stores the value for that customer and
    // field.
    QVERIFY(!tabs->extendedSaveButton()->isEnabled());
    QCOMPARE(m_f->scalar(QStringLiteral("select ext_value from cust_ext_info where cust_id=1 and ext_id=2"))
                     .toString(),
             QStringLiteral("www.example.com"));

    tabs->setCustomer(1); // reloading creates no second set of rows
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from cust_ext_info where cust_id=1")), 2);
}

void TestCustomerDetailTabs::filesPage()
{
    // One source file is picked twice through btn1; each click first takes the file name queued
    // with pushFileName.
    m_f->home().writeFile(QStringLiteral("in/offer.doc"), "offer");
    const QString source = m_f->home().filePath(QStringLiteral("in/offer.doc"));
    auto tabs = makeTabs(CustomerDetailTabs::Host::Editor);
    QList<QUrl> opened;
    tabs->setUrlOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    tabs->setCustomer(1);
    tabs->setCurrentIndex(CustomerDetailTabs::FilesPage);
    m_dialogs.pushFileName(source);
    tabs->findChild<QToolButton*>(QStringLiteral("btn1"))->click();
    m_dialogs.pushFileName(source);
    tabs->findChild<QToolButton*>(QStringLiteral("btn1"))->click();
    QListWidget* list = tabs->fileList();
    // Both entries show the source file name, and each has its own cust_files row.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("offer.doc"));
    QVERIFY(!list->item(0)->icon().isNull());
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from cust_files where cust_id=1")), 2);

    // A double click opens the stored copy through the injected opener. The copy's name ends in
    // cust2offer.doc, so the two copies of one source are kept apart on disk.
    Q_EMIT list->itemDoubleClicked(list->item(1));
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened[0].toLocalFile().endsWith(QStringLiteral("/cust2offer.doc")));
    QVERIFY(QFile::exists(opened[0].toLocalFile()));

    // With row 1 current and Yes queued, btn2 asks a confirmation that names the file, then
    // removes both the entry and the stored copy.
    list->setCurrentRow(1);
    m_dialogs.pushAnswer(QMessageBox::Yes);
    tabs->findChild<QToolButton*>(QStringLiteral("btn2"))->click();
    QCOMPARE(m_dialogs.lastText(), QStringLiteral("确定要删除offer.doc文件吗?"));
    QCOMPARE(list->count(), 1);
    QVERIFY(!QFile::exists(opened[0].toLocalFile()));

    // Reloading still shows one entry, so the removal reached the database.
    tabs->setCustomer(1);
    QCOMPARE(list->count(), 1);
}

void TestCustomerDetailTabs::removeFileNeedsSelection()
{
    auto tabs = makeTabs(CustomerDetailTabs::Host::Editor);
    tabs->setCustomer(1);
    // With no file selected, only a message is shown.
    tabs->removeSelectedFile();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("请选择要删除的文件!")});
}

void TestCustomerDetailTabs::businessRecordDeleteCascades_data()
{
    // Yes must delete the record and everything linked to it, and No must leave all of it.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestCustomerDetailTabs::businessRecordDeleteCascades()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    // Business record 3 is given one extended value and one attached file that really exists on
    // disk.
    m_f->home().writeFile(QStringLiteral("files/busi3.txt"), "b");
    const QString stored = m_f->home().filePath(QStringLiteral("files/busi3.txt"));
    m_f->exec(QStringLiteral(
            "insert into busi_info(busi_id, cust_id, cust_name, busi_desc) values(3, 1, '张三', '拜访')"));
    m_f->exec(QStringLiteral("insert into busi_ext_info(busi_id, ext_id, ext_value) values(3, 1, 'x')"));
    m_f->exec(QStringLiteral("insert into busi_Files(busi_id, file_path) values(3, ?)"), {stored});
    auto tabs = makeTabs(CustomerDetailTabs::Host::ListWindow);
    tabs->setCustomer(1);
    tabs->setCurrentIndex(CustomerDetailTabs::BusinessPage);
    QCOMPARE(tabs->businessModel()->rowCount(), 1);
    // The customer name column is hidden in the list-window host.
    QVERIFY(tabs->businessView()->isColumnHidden(BusinessRecordListModel::CustomerNameColumn));
    m_dialogs.pushAnswer(QMessageBox::StandardButton(answer));
    // bsSkinSpeedButton13 deletes the record after the confirmation; the rows in busi_info,
    // busi_ext_info and busi_Files and the stored file all follow the answer.
    tabs->findChild<QPushButton*>(QStringLiteral("bsSkinSpeedButton13"))->click();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("确定删除来往记录吗？")});
    QCOMPARE(tabs->businessModel()->rowCount(), deleted ? 0 : 1);
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from busi_info")), deleted ? 0 : 1);
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from busi_ext_info")), deleted ? 0 : 1);
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from busi_Files")), deleted ? 0 : 1);
    QCOMPARE(QFile::exists(stored), !deleted);
}

void TestCustomerDetailTabs::phoneButtons()
{
    m_f->exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13800000000', 1, 1)"));
    auto tabs = makeTabs(CustomerDetailTabs::Host::Editor);
    QStringList dialled;
    QStringList notices;
    // The dialer and notice callbacks only record what they are given.
    tabs->setDialer([&](const QString& number) { dialled.append(number); });
    tabs->setNotice([&](const QString& text) { notices.append(text); });
    tabs->setCustomer(1);
    tabs->show();
    // The dial column holds a cell widget with a dial button and a call button; dial passes the
    // number to the dialer, and call only shows the notice.
    QWidget* cell = tabs->phoneView()->indexWidget(tabs->phoneModel()->index(0, PhoneListModel::DialColumn));
    QVERIFY(cell);
    cell->findChild<QToolButton*>(QStringLiteral("dialButton"))->click();
    QCOMPARE(dialled, QStringList{QStringLiteral("13800000000")});
    cell->findChild<QToolButton*>(QStringLiteral("callButton"))->click();
    QCOMPARE(notices, QStringList{QStringLiteral("此功能尚未开放")});

    // AdvGlowButton3 deletes the phone row: with No the row stays, and with Yes it is removed from
    // both the model and cust_phone.
    m_dialogs.pushAnswer(QMessageBox::No);
    tabs->findChild<QPushButton*>(QStringLiteral("AdvGlowButton3"))->click();
    QCOMPARE(m_dialogs.lastText(), QStringLiteral("确定要删除选中的电话号码吗？"));
    QCOMPARE(tabs->phoneModel()->rowCount(), 1);
    m_dialogs.pushAnswer(QMessageBox::Yes);
    tabs->findChild<QPushButton*>(QStringLiteral("AdvGlowButton3"))->click();
    QCOMPARE(tabs->phoneModel()->rowCount(), 0);
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from cust_phone")), 0);

    // AdvGlowButton1 adds a pending row, and AdvGlowButton4 discards it without writing anything.
    tabs->findChild<QPushButton*>(QStringLiteral("AdvGlowButton1"))->click();
    QVERIFY(tabs->phoneModel()->hasPendingRow());
    tabs->findChild<QPushButton*>(QStringLiteral("AdvGlowButton4"))->click();
    QCOMPARE(tabs->phoneModel()->rowCount(), 0);
}

void TestCustomerDetailTabs::listWindowNeedsACustomerForNumbers()
{
    // The list-window host hides the dial column. With no customer set, AdvGlowButton5 shows a
    // message and adds no row.
    auto tabs = makeTabs(CustomerDetailTabs::Host::ListWindow);
    QVERIFY(tabs->phoneView()->isColumnHidden(PhoneListModel::DialColumn));
    tabs->setCustomer(std::nullopt);
    tabs->findChild<QPushButton*>(QStringLiteral("AdvGlowButton5"))->click();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("请先新增客户")});
    QCOMPARE(tabs->phoneModel()->rowCount(), 0);
}

void TestCustomerDetailTabs::pendingNewCustomerIsPostedByPages_data()
{
    // Every page except the phone page posts a pending new customer as soon as it becomes active.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("posts");
    QTest::newRow("numbers") << int(CustomerDetailTabs::PhonesPage) << false;
    QTest::newRow("extended values") << int(CustomerDetailTabs::ExtendedPage) << true;
    QTest::newRow("files") << int(CustomerDetailTabs::FilesPage) << true;
    QTest::newRow("sales") << int(CustomerDetailTabs::SalesPage) << true;
    QTest::newRow("business records") << int(CustomerDetailTabs::BusinessPage) << true;
    QTest::newRow("visits") << int(CustomerDetailTabs::VisitsPage) << true;
}

void TestCustomerDetailTabs::pendingNewCustomerIsPostedByPages()
{
    QFETCH(int, page);
    QFETCH(bool, posts);
    auto tabs = makeTabs(CustomerDetailTabs::Host::ListWindow);
    int postings = 0;
    // The post callback counts its calls and hands back id 1 as the new customer.
    tabs->setPostCustomer([&]() -> std::optional<int> {
        ++postings;
        return 1;
    });
    // The page is chosen first, and then the tabs get no customer with the pending flag set; on a
    // posting page the returned id becomes customerId.
    tabs->setCurrentIndex(page);
    tabs->setCustomer(std::nullopt, true);
    QCOMPARE(postings, posts ? 1 : 0);
    QCOMPARE(tabs->customerId(), posts ? std::optional<int>(1) : std::nullopt);
}

QTEST_MAIN(TestCustomerDetailTabs)
#include "tst_customerdetailtabs.moc"
