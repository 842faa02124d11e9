/*
 * Tests CustomerListWindow, which joins a CustomerGroupTree, a CustomerListModel in a list view, a
 * detail form and buttons named AdvGlowButtonN. Each test gets a fresh database with groups 5 and
 * 6 and three customers, a login as user 0, and ScriptedDialogService installed through m_scope.
 * Questions are answered from queued replies, and every shown text is recorded. Selecting a group
 * fills the list and count labels and loads the first customer into the form. Moving to another
 * customer posts pending edits. The setNotice, setFieldConfiguration and setClosed callbacks let
 * tests watch effects without other windows opening.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "core/LoginSession.h"
#include "customers/ui/CustomerDetailTabs.h"
#include "customers/ui/CustomerGroupTree.h"
#include "customers/ui/CustomerListWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>

class TestCustomerListWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void selectingAGroupListsItsCustomers();
    void newCustomer_data();
    void newCustomer();
    void editFocusedCustomerAndMoveOn();
    void deleteSelected_data();
    void deleteSelected();
    void userRights_data();
    void userRights();
    void quickFilter();
    void customersDroppedOnAnotherGroupLeaveTheList();
    void quickContacts();
    void laterCommandsSaySo();
    void hiddenSpecialListCommands();
    void fieldConfigurationClosesTheWindow();

private:
    void selectGroup(CustomerListWindow& window, int groupId);
    std::unique_ptr<CustomerListWindow> makeWindow();

    std::unique_ptr<CustomerTestDatabase> m_f;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestCustomerListWindow::init()
{
    // The login must be set before makeWindow; userRights overrides it in the same way.
    LoginSession::current() = {QStringLiteral("admin"), 0};
    m_f = std::make_unique<CustomerTestDatabase>();
    m_f->addGroup(5, QStringLiteral("朋友"), -1);
    m_f->addGroup(6, QStringLiteral("同事"), -1);
    m_f->addCustomer(1, QStringLiteral("张三"), 5);
    m_f->addCustomer(2, QStringLiteral("李四"), 5);
    m_f->addCustomer(3, QStringLiteral("王五"), 6);
    m_dialogs.clear();
    // Held in a unique_ptr, so cleanup can end the scope before the database goes away.
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
}

void TestCustomerListWindow::cleanup()
{
    // The scope is released before the database is reset.
    m_scope.reset();
    m_f.reset();
}

std::unique_ptr<CustomerListWindow> TestCustomerListWindow::makeWindow()
{
    return std::make_unique<CustomerListWindow>(m_f->db(), CustomerFileFolder(m_f->filesFolder()));
}

void TestCustomerListWindow::selectGroup(CustomerListWindow& window, int groupId)
{
    QTreeWidgetItem* item = window.groupTree()->findGroup(groupId);
    // QVERIFY returns only from this helper, so the calling test carries on and fails at its next
    // check.
    QVERIFY(item);
    window.groupTree()->setCurrentItem(item);
}

void TestCustomerListWindow::selectingAGroupListsItsCustomers()
{
    auto window = makeWindow();
    QCOMPARE(window->objectName(), QStringLiteral("frmCustInfo"));
    QCOMPARE(window->windowTitle(), QStringLiteral("客户资料管理"));
    // With no group selected the list is empty.
    QCOMPARE(window->listModel()->rowCount(), 0);
    QCOMPARE(window->detailTabs()->tabText(0), QStringLiteral("详细资料"));
    selectGroup(*window, 5);
    QCOMPARE(window->listModel()->rowCount(), 2);
    QCOMPARE(window->countLabel()->text(), QStringLiteral("[2]"));
    QCOMPARE(window->footerLabel()->text(), QStringLiteral("客户数:2"));
    // The first row, customer 1, gets focus, and the form shows that customer's name.
    QCOMPARE(window->focusedCustomerId(), std::optional<int>(1));
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("cust_name"))->text(), QStringLiteral("张三"));
    QCOMPARE(window->detailTabs()->customerId(), std::optional<int>(1));
    // The id column is hidden, but the sex column is shown.
    QVERIFY(window->listView()->isColumnHidden(CustomerListModel::IdColumn));
    QVERIFY(!window->listView()->isColumnHidden(CustomerListModel::SexColumn));
}

void TestCustomerListWindow::newCustomer_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<int>("storedGroup");
    QTest::addColumn<QString>("storedName");
    // With no group selected, the new customer lands in the default group -999, and the empty name
    // is replaced by a default name. A selected group stores the typed text as is, with its quote
    // and percent sign.
    QTest::newRow("no group selected, empty name") << 0 << "" << -999 << "新客户";
    QTest::newRow("selected group") << 6 << "O'Neil 100%" << 6 << "O'Neil 100%";
}

void TestCustomerListWindow::newCustomer()
{
    QFETCH(int, group);
    QFETCH(QString, typedName);
    QFETCH(int, storedGroup);
    QFETCH(QString, storedName);
    auto window = makeWindow();
    if (group != 0)
        selectGroup(*window, group);
    const int before = window->listModel()->totalCount();
    // AdvGlowButton3 starts an insert, and the count label already counts the new customer.
    window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton3"))->click();
    QVERIFY(window->isInserting());
    QCOMPARE(window->countLabel()->text(), QStringLiteral("[%1]").arg(before + 1));
    QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("cust_name")), typedName);
    // AdvGlowButton4 posts the insert. The new customer gets id 4, after the three from init.
    window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton4"))->click();
    QVERIFY(!window->isInserting());
    const std::optional<int> id = window->focusedCustomerId();
    QVERIFY(id);
    QCOMPARE(*id, 4);
    QCOMPARE(m_f->scalar(QStringLiteral("select group_id from cust_info where cust_id=4")).toInt(),
             storedGroup);
    QCOMPARE(m_f->scalar(QStringLiteral("select cust_name from cust_info where cust_id=4")).toString(),
             storedName);
    QVERIFY(!m_f->scalar(QStringLiteral("select create_date from cust_info where cust_id=4")).isNull());
    // Only when the new customer belongs to the listed group does it appear in the list, as the
    // last row.
    if (group != 0) {
        QCOMPARE(window->listModel()->rowOf(4), window->listModel()->rowCount() - 1);
        QCOMPARE(window->countLabel()->text(), QStringLiteral("[%1]").arg(before + 1));
    }
}

void TestCustomerListWindow::editFocusedCustomerAndMoveOn()
{
    auto window = makeWindow();
    selectGroup(*window, 5);
    // The typed text is added to the loaded name, giving "张三 Feng".
    QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("cust_name")), QStringLiteral(" Feng"));
    auto* sex = window->findChild<QComboBox*>(QStringLiteral("sex"));
    sex->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for user interaction, so the
    // signal is emitted here by hand.
    Q_EMIT sex->activated(2);
    // Moving to another customer posts the change.
    window->listView()->setCurrentIndex(window->listModel()->index(1, 0));
    QCOMPARE(m_f->scalar(QStringLiteral("select cust_name from cust_info where cust_id=1")).toString(),
             QStringLiteral("张三 Feng"));
    QCOMPARE(m_f->scalar(QStringLiteral("select sex from cust_info where cust_id=1")).toInt(), 1);
    QCOMPARE(
            window->listModel()->data(window->listModel()->index(0, CustomerListModel::SexColumn)).toString(),
            QStringLiteral("女士"));

    QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("cust_name")), QStringLiteral("X"));
    // AdvGlowButton6 discards the typed "X" and reloads the form. Moving away afterwards therefore
    // writes nothing.
    window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton6"))->click();
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("cust_name"))->text(), QStringLiteral("李四"));
    window->listView()->setCurrentIndex(window->listModel()->index(0, 0));
    QCOMPARE(m_f->scalar(QStringLiteral("select cust_name from cust_info where cust_id=2")).toString(),
             QStringLiteral("李四"));
}

void TestCustomerListWindow::deleteSelected_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("yes") << int(QMessageBox::Yes) << 0;
    QTest::newRow("no") << int(QMessageBox::No) << 2;
}

void TestCustomerListWindow::deleteSelected()
{
    QFETCH(int, answer);
    QFETCH(int, left);
    // A phone for customer 2 shows whether deleting a customer also deletes its phones.
    m_f->exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13800000000', 1, 2)"));
    auto window = makeWindow();
    selectGroup(*window, 5);
    window->listView()->selectAll();
    m_dialogs.pushAnswer(QMessageBox::StandardButton(answer));
    // Every selected row is covered by a single question.
    window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton2"))->click();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("确定要删除选中的客户资料吗？")});
    QCOMPARE(window->listModel()->rowCount(), left);
    QCOMPARE(window->countLabel()->text(), QStringLiteral("[%1]").arg(left));
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from cust_info where group_id=5")), left);
    // The phone goes together with its deleted customer; answering No keeps it.
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from cust_phone")), left == 0 ? 0 : 1);
    // Customer 3 is in group 6 and is never affected.
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from cust_info where cust_id=3")), 1);
}

void TestCustomerListWindow::userRights_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("administrator") << 0 << true;
    QTest::newRow("other user") << 3 << false;
}

void TestCustomerListWindow::userRights()
{
    QFETCH(int, userId);
    QFETCH(bool, allowed);
    LoginSession::current() = {QStringLiteral("someone"), userId};
    auto window = makeWindow();
    QCOMPARE(window->exportAction()->isVisible(), allowed);
    QCOMPARE(window->outlookAction()->isVisible(), allowed);
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton2"))->isEnabled(), allowed);
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton13"))->isEnabled(), allowed);
    // N18 stays visible for every user.
    QVERIFY(window->findChild<QAction*>(QStringLiteral("N18"))->isVisible());
}

void TestCustomerListWindow::quickFilter()
{
    m_f->exec(QStringLiteral("update cust_info set addr='福州仓山' where cust_id=2"));
    auto window = makeWindow();
    window->show();
    QLineEdit* search = window->searchBox();
    // While the box has no focus it shows the prompt as its text. Focus clears the prompt. QTRY is
    // used because focus changes arrive through the event loop.
    QCOMPARE(search->text(), QStringLiteral("快速搜索"));
    selectGroup(*window, 5);
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());
    QCOMPARE(search->text(), QString());
    // Setting the text filters at once, and focus moves to the only match, customer 2.
    search->setText(QStringLiteral("仓山"));
    QCOMPARE(window->listModel()->rowCount(), 1);
    QCOMPARE(window->focusedCustomerId(), std::optional<int>(2));
    search->clear();
    QCOMPARE(window->listModel()->rowCount(), 2);
    window->listView()->setFocus();
    QTRY_COMPARE(search->text(), QStringLiteral("快速搜索"));
    // Putting the prompt back does not filter the list by it.
    QCOMPARE(window->listModel()->rowCount(), 2);
}

void TestCustomerListWindow::customersDroppedOnAnotherGroupLeaveTheList()
{
    auto window = makeWindow();
    window->show();
    selectGroup(*window, 5);
    window->listView()->selectRow(1);
    std::unique_ptr<QMimeData> payload(
            window->listModel()->mimeData(window->listView()->selectionModel()->selectedIndexes()));
    // The list model's drag data decodes in the tree's format, so the window must have set that
    // MIME type on the model.
    const QList<int> ids =
            CustomerGroupTree::decodeCustomerIds(payload->data(CustomerGroupTree::customerIdsMimeType()));
    QCOMPARE(ids, QList<int>{2});
    CustomerGroupTree* tree = window->groupTree();
    QVERIFY(tree->dropCustomers(tree->visualItemRect(tree->findGroup(6)).center(), ids));
    // Customer 2 moved to group 6, so it leaves the list of group 5 and the label drops to 1.
    QCOMPARE(window->listModel()->rowCount(), 1);
    QCOMPARE(window->countLabel()->text(), QStringLiteral("[1]"));
    QCOMPARE(m_f->scalar(QStringLiteral("select group_id from cust_info where cust_id=2")).toInt(), 6);
}

void TestCustomerListWindow::quickContacts()
{
    m_f->exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13800000000', 1, 2), "
                             "('13900000000', 1, 2)"));
    m_f->exec(QStringLiteral("insert into quick_list(cust_id, cust_name, tel, tel_type, user_id) "
                             "values(9, 'x', '13900000000', 1, 0)"));
    auto window = makeWindow();
    selectGroup(*window, 5);
    window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton10"))->click();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("添加成功！")}); // customer 1 has no numbers
    m_dialogs.clear();
    // Customer 2 has two numbers. 13900000000 is already in quick_list, although under cust_id 9,
    // so duplicates are detected by number. Only 13800000000 is added.
    window->listView()->setCurrentIndex(window->listModel()->index(1, 0));
    window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton10"))->click();
    QCOMPARE(m_dialogs.texts(),
             (QStringList{QStringLiteral("该客户已存在常用联系人中！"), QStringLiteral("添加成功！")}));
    QCOMPARE(m_f->count(
                     QStringLiteral("select count(*) from quick_list where cust_id=2 and tel='13800000000'")),
             1);
}

void TestCustomerListWindow::laterCommandsSaySo()
{
    auto window = makeWindow();
    QStringList notices;
    window->setNotice([&](const QString& text) { notices.append(text); });
    selectGroup(*window, 5);
    window->findChild<QPushButton*>(QStringLiteral("AdvGlowButton12"))->click();
    for (const char* name : {"N18", "N19", "Outlook2"})
        window->findChild<QAction*>(QLatin1String(name))->trigger();
    // AdvGlowButton12 and the three actions each raise the same notice, four in all.
    QCOMPARE(notices, QStringList(4, QStringLiteral("此功能尚未开放")));
}

void TestCustomerListWindow::hiddenSpecialListCommands()
{
    m_f->exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13800000000', 1, 1)"));
    auto window = makeWindow();
    selectGroup(*window, 5);
    auto* reject = window->findChild<QAction*>(QStringLiteral("N16"));
    // N16 is hidden, but triggering it still asks the reject-calls question and stores customer
    // 1's phone in spec_phone with type 2.
    QVERIFY(!reject->isVisible());
    m_dialogs.pushAnswer(QMessageBox::Yes);
    reject->trigger();
    QCOMPARE(m_dialogs.texts(), (QStringList{SpecialNumbers::question(SpecialNumbers::List::RejectCalls),
                                             SpecialNumbers::addedMessage()}));
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from spec_phone where cust_id=1 and type=2 and "
                                       "tel='13800000000'")),
             1);
}

void TestCustomerListWindow::fieldConfigurationClosesTheWindow()
{
    auto window = makeWindow();
    window->show();
    bool configured = false;
    bool closed = false;
    window->setFieldConfiguration([&] { configured = true; });
    window->setClosed([&] { closed = true; });
    // N3 calls the configuration callback and then closes the window, which calls setClosed and
    // hides it.
    window->findChild<QAction*>(QStringLiteral("N3"))->trigger();
    QVERIFY(configured);
    QVERIFY(closed);
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(TestCustomerListWindow)
#include "tst_customerlistwindow.moc"
