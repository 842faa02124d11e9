/*
 * Tests CustomerEditorDialog on a fresh database that holds group 5. init builds the dialog with
 * its own files folder inside a scripted dialog scope, and cleanup releases the dialog before the
 * scope and the database. The tests drive the dialog through named child widgets: the name edit,
 * the sex and group combos, OK (cxButton2), Cancel (cxButton3), field configuration
 * (bsSkinButton1) and the phone buttons of its detail tabs. The dialog's result, its result id and
 * name, and the stored rows are then checked.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "customers/ui/CustomerDetailTabs.h"
#include "customers/ui/CustomerEditorDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

class TestCustomerEditorDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void okSavesNewCustomer();
    void cancelLeavesNothingUnposted();
    void phoneRowPostsCustomerAndSurvivesCancel();
    void fieldConfigurationDiscardsChanges();
    void editStoredCustomer();

private:
    std::unique_ptr<CustomerTestDatabase> m_f;
    std::unique_ptr<CustomerEditorDialog> m_dialog;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestCustomerEditorDialog::init()
{
    m_f = std::make_unique<CustomerTestDatabase>();
    // Group 5 has parent -1 and has to appear in the group combo.
    m_f->addGroup(5, QStringLiteral("朋友"), -1);
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
    m_dialogs.clear();
    m_dialog = std::make_unique<CustomerEditorDialog>(m_f->db(), CustomerFileFolder(m_f->filesFolder()));
}

void TestCustomerEditorDialog::cleanup()
{
    m_dialog.reset();
    m_scope.reset();
    m_f.reset();
}

void TestCustomerEditorDialog::layout()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("frmNewCust"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("新增客户资料"));
    CustomerDetailTabs* tabs = m_dialog->detailTabs();
    QCOMPARE(tabs->tabText(0), QStringLiteral("电话列表"));
    // In the editor only the phone tab is visible, and the dial column is shown.
    for (int page = 1; page < tabs->count(); ++page)
        QVERIFY(!tabs->isTabVisible(page));
    QVERIFY(!tabs->phoneView()->isColumnHidden(PhoneListModel::DialColumn));
    QVERIFY(m_dialog->findChild<QPushButton*>(QStringLiteral("newPhoneLine")));
    QCOMPARE(m_dialog->findChild<QPushButton*>(QStringLiteral("newPhoneLine"))->text(),
             QStringLiteral("单击此处新增号码"));
    const auto* group = m_dialog->findChild<QComboBox*>(QStringLiteral("group_id"));
    // The group is found at an index above 0, so index 0 holds a different entry.
    QVERIFY(group->findText(QStringLiteral("朋友")) > 0);
}

void TestCustomerEditorDialog::okSavesNewCustomer()
{
    m_dialog->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("李'四"));
    auto* sex = m_dialog->findChild<QComboBox*>(QStringLiteral("sex"));
    // Choosing this sex entry is expected to store sex 1.
    sex->setCurrentIndex(sex->findText(QStringLiteral("－女士")));
    auto* group = m_dialog->findChild<QComboBox*>(QStringLiteral("group_id"));
    group->setCurrentIndex(group->findText(QStringLiteral("朋友")));
    // OK accepts the dialog and posts the customer with the chosen sex and group.
    m_dialog->findChild<QPushButton*>(QStringLiteral("cxButton2"))->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_dialog->resultCustomerId());
    QCOMPARE(m_dialog->resultCustomerName(), QStringLiteral("李'四"));
    const QVariantList id{*m_dialog->resultCustomerId()};
    QCOMPARE(m_f->scalar(QStringLiteral("select sex from cust_info where cust_id=?"), id).toInt(), 1);
    QCOMPARE(m_f->scalar(QStringLiteral("select group_id from cust_info where cust_id=?"), id).toInt(), 5);
}

void TestCustomerEditorDialog::cancelLeavesNothingUnposted()
{
    const int before = m_f->count(QStringLiteral("select count(*) from cust_info"));
    m_dialog->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("不要"));
    // Cancel rejects the dialog, and an unposted new customer leaves no row.
    m_dialog->findChild<QPushButton*>(QStringLiteral("cxButton3"))->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from cust_info")), before);
    QVERIFY(!m_dialog->resultCustomerId());
}

void TestCustomerEditorDialog::phoneRowPostsCustomerAndSurvivesCancel()
{
    m_dialog->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("王五"));
    // AdvGlowButton1 opens a pending phone row, and AdvGlowButton2 posts it. That posts the new
    // customer first, and the number is stored without its blanks.
    m_dialog->findChild<QPushButton*>(QStringLiteral("AdvGlowButton1"))->click();
    PhoneListModel* phones = m_dialog->detailTabs()->phoneModel();
    QVERIFY(phones->hasPendingRow());
    phones->setData(phones->index(0, PhoneListModel::TelColumn), QStringLiteral("139 1234 5678"));
    m_dialog->findChild<QPushButton*>(QStringLiteral("AdvGlowButton2"))->click();
    QVERIFY(!phones->hasPendingRow());
    const int id =
            m_f->scalar(QStringLiteral("select cust_id from cust_info where cust_name='王五'")).toInt();
    QVERIFY(id > 0);
    QCOMPARE(m_f->scalar(QStringLiteral("select Tel from cust_phone where cust_id=?"), {id}).toString(),
             QStringLiteral("13912345678"));

    // A rename after the phone row was posted is discarded by reject, while the posted customer
    // and its phone stay.
    m_dialog->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("改了"));
    m_dialog->reject();
    QCOMPARE(m_f->scalar(QStringLiteral("select cust_name from cust_info where cust_id=?"), {id}).toString(),
             QStringLiteral("王五"));
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from cust_phone where cust_id=?"), {id}), 1);
}

void TestCustomerEditorDialog::fieldConfigurationDiscardsChanges()
{
    m_f->addCustomer(9, QStringLiteral("赵六"));
    // bsSkinButton1 rejects the dialog and records that field configuration was chosen; the
    // unsaved rename is not written.
    QVERIFY(m_dialog->openCustomer(9));
    m_dialog->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("改了"));
    m_dialog->findChild<QPushButton*>(QStringLiteral("bsSkinButton1"))->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(m_dialog->fieldConfigurationChosen());
    QCOMPARE(m_f->scalar(QStringLiteral("select cust_name from cust_info where cust_id=9")).toString(),
             QStringLiteral("赵六"));
}

void TestCustomerEditorDialog::editStoredCustomer()
{
    // Customer 9 is in group 5 and has one phone row, so the dialog has to show both when it
    // opens.
    m_f->addCustomer(9, QStringLiteral("赵六"), 5);
    m_f->exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13800000000', 1, 9)"));
    QVERIFY(m_dialog->openCustomer(9));
    m_dialog->show();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("修改客户资料"));
    QCOMPARE(m_dialog->findChild<QComboBox*>(QStringLiteral("group_id"))->currentText(),
             QStringLiteral("朋友"));
    QCOMPARE(m_dialog->detailTabs()->phoneModel()->rowCount(), 1);
    m_dialog->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("赵六六"));
    m_dialog->accept();
    QCOMPARE(m_dialog->resultCustomerId(), std::optional<int>(9));
    QCOMPARE(m_f->scalar(QStringLiteral("select cust_name from cust_info where cust_id=9")).toString(),
             QStringLiteral("赵六六"));
    // Editing and accepting shows no message box.
    QVERIFY(m_dialogs.shown().isEmpty());
}

QTEST_MAIN(TestCustomerEditorDialog)
#include "tst_customereditordialog.moc"
