/*
 * Tests CustomerFieldsDialog against a fresh CustomerTestDatabase whose field catalogue is reset
 * to CustomerFields::defaults() before every test. The checks cover three things: the dialog opens
 * on its third tab with the other two hidden, bsSkinButton1 restores the default labels only after
 * a confirmation, and bsSkinButton3 and bsSkinButton2 drop or store an unsaved edit. Confirmations
 * go through ScriptedDialogService, so answers are queued before the click and the asked texts are
 * read back afterwards. Labels are checked both in the model and in sys_params rows with
 * param_type_id -1, keyed by presave2.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "customers/ui/CustomerFieldsDialog.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

class TestCustomerFieldsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void onlyTheCataloguePageIsReachable();
    void restoreDefaultsAsksFirst_data();
    void restoreDefaultsAsksFirst();
    void saveAndCancelButtons();

private:
    std::unique_ptr<CustomerTestDatabase> m_f;
};

// Runs before every test function, so each test gets its own database. QVERIFY fails the test if
// replaceAll reports failure.
void TestCustomerFieldsDialog::init()
{
    m_f = std::make_unique<CustomerTestDatabase>();
    QVERIFY(CustomerFields::replaceAll(m_f->db(), CustomerFields::defaults()));
}

void TestCustomerFieldsDialog::onlyTheCataloguePageIsReachable()
{
    CustomerFieldsDialog dialog(m_f->db());
    QCOMPARE(dialog.objectName(), QStringLiteral("frmExtend_conf"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("信息设置"));
    // Tabs 0 and 1 are hidden, and tab 2 is both visible and current, so the catalogue is the only
    // page a user can reach.
    QVERIFY(!dialog.pages()->isTabVisible(0));
    QVERIFY(!dialog.pages()->isTabVisible(1));
    QVERIFY(dialog.pages()->isTabVisible(2));
    QCOMPARE(dialog.pages()->currentIndex(), 2);
    // The popup column stays in the model but is hidden in the view.
    QVERIFY(dialog.catalogueView()->isColumnHidden(CustomerCatalogueModel::PopupColumn));
    // The model holds one row per catalogue entry written by init, and the test expects 33 of
    // them.
    QCOMPARE(dialog.catalogueModel()->rowCount(), 33);
}

void TestCustomerFieldsDialog::restoreDefaultsAsksFirst_data()
{
    // Answering No keeps the edited label and never calls the written callback. Answering Yes
    // brings cust_name back to its default label and calls the callback once.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("notified");
    QTest::newRow("no") << int(QMessageBox::No) << "改过" << 0;
    QTest::newRow("yes") << int(QMessageBox::Yes) << "客户名称" << 1;
}

void TestCustomerFieldsDialog::restoreDefaultsAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QString, label);
    QFETCH(int, notified);
    // Gives every catalogue label the same edited value, so the test can tell whether a restore
    // happened.
    m_f->exec(QStringLiteral("update sys_params set param_value='改过' where param_type_id=-1"));
    ScriptedDialogService dialogs;
    // While this scope lives, questions from the dialog are recorded in dialogs and answered from
    // its queue.
    ScriptedDialogService::Scope scope(dialogs);
    CustomerFieldsDialog dialog(m_f->db());
    int written = 0;
    dialog.setCatalogueWritten([&] { ++written; });
    // The answer is queued before the click because the question is asked while click() runs.
    dialogs.pushAnswer(QMessageBox::StandardButton(answer));
    dialog.findChild<QPushButton*>(QStringLiteral("bsSkinButton1"))->click();
    // In both rows exactly one question is asked, whatever the answer.
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("确定要把客户资料栏目恢复到默认状态吗？")});
    QCOMPARE(m_f->scalar(QStringLiteral("select param_value from sys_params where param_type_id=-1 and "
                                        "presave2='cust_name'"))
                     .toString(),
             label);
    QCOMPARE(written, notified);
    // Row 0 is compared with the cust_name value, so the model must show the same label as the
    // database after either answer.
    QCOMPARE(dialog.catalogueModel()
                     ->data(dialog.catalogueModel()->index(0, CustomerCatalogueModel::LabelColumn))
                     .toString(),
             label);
}

void TestCustomerFieldsDialog::saveAndCancelButtons()
{
    CustomerFieldsDialog dialog(m_f->db());
    CustomerCatalogueModel* model = dialog.catalogueModel();
    const QModelIndex name = model->index(0, CustomerCatalogueModel::LabelColumn);
    model->setData(name, QStringLiteral("姓名"));
    // bsSkinButton3 throws away the pending edit, and the model goes back to the stored default
    // label.
    dialog.findChild<QPushButton*>(QStringLiteral("bsSkinButton3"))->click();
    QCOMPARE(model->data(name).toString(), QStringLiteral("客户名称"));
    model->setData(name, QStringLiteral("姓名"));
    // bsSkinButton2 writes the pending edit to sys_params.
    dialog.findChild<QPushButton*>(QStringLiteral("bsSkinButton2"))->click();
    QCOMPARE(m_f->scalar(QStringLiteral("select param_value from sys_params where param_type_id=-1 and "
                                        "presave2='cust_name'"))
                     .toString(),
             QStringLiteral("姓名"));
}

QTEST_MAIN(TestCustomerFieldsDialog)
#include "tst_customerfieldsdialog.moc"
