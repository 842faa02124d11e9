/*
 * GUI tests for the customer commands that installCustomerCommands adds to the main window. init
 * builds a fresh scripted dialog scope, test home and MainWindowFixture, starts the window with no
 * splash delay, sets an admin login, installs the customer commands and then announces the unbuilt
 * ones. cleanup releases these in the reverse order. Modal dialogs are handled by lambdas passed
 * to answerModals, one for each modal the test expects, in the order it expects them to open.
 * Results are checked through the MDI area, the notice panel and direct queries on the window's
 * data connection.
 */
#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "app/ui/MainWindow.h"
#include "core/LoginSession.h"
#include "customers/ui/CustomerCommands.h"
#include "customers/ui/CustomerEditorDialog.h"
#include "customers/ui/CustomerFieldsDialog.h"
#include "customers/ui/CustomerListWindow.h"
#include "customers/ui/CustomerResultView.h"
#include "customers/ui/CustomerSearchFrame.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>

class TestCustomerCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void customerListOpensOnce();
    void newCustomerOpensTheEditor();
    void fieldConfigurationFromEditor();
    void infoSettingsRereadsTheCatalogue();
    void customerQueryOpensTheSearchFrame();
    void laterWindowsSaySo_data();
    void laterWindowsSaySo();

private:
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<MainWindowFixture> m_s;
};

void TestCustomerCommands::init()
{
    // Scripted answers and recorded texts from an earlier test are cleared before the new scope is
    // opened.
    m_dialogs.clear();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
    m_home = std::make_unique<TestHome>();
    m_s = std::make_unique<MainWindowFixture>();
    QVERIFY(m_s->dmOpened);
    m_s->form->setSplashMilliseconds(0);
    // The login session is set only after startUp has succeeded, and the customer commands are
    // installed after that.
    QVERIFY(m_s->form->startUp());
    LoginSession::current() = LoginSession{QStringLiteral("admin"), 0};
    installCustomerCommands(*m_s->form);
    m_s->form->announceUnbuiltCommands();
}

void TestCustomerCommands::cleanup()
{
    // The window goes first, while the home it runs in and the dialog scope still exist.
    m_s.reset();
    m_home.reset();
    m_scope.reset();
}

void TestCustomerCommands::customerListOpensOnce()
{
    MainWindow& form = *m_s->form;
    // The menu command and the navigation action both open the customer list, yet only one list
    // window may result.
    form.command(MainCommand::CustomerManagement)->trigger();
    form.navigationAction(NavigationCommand::CustomerManagement)->trigger();
    int lists = 0;
    for (QMdiSubWindow* sub : form.mdiArea()->subWindowList())
        if (qobject_cast<CustomerListWindow*>(sub->widget())) {
            ++lists;
            QVERIFY(sub->isMaximized());
        }
    QCOMPARE(lists, 1);

    // "关闭" takes the window and its frame away.
    auto* list = form.findChild<CustomerListWindow*>(QStringLiteral("frmCustInfo"));
    // QTRY_COMPARE keeps processing events until the count reaches 0 or it times out, so a
    // sub-window that closes only once the event loop runs still passes.
    list->findChild<QPushButton*>(QStringLiteral("AdvGlowButton1"))->click();
    QTRY_COMPARE(form.mdiArea()->subWindowList().size(), 0);
}

void TestCustomerCommands::newCustomerOpensTheEditor()
{
    MainWindow& form = *m_s->form;
    QString caption;
    // Any modal other than the editor is closed unanswered; the editor gets a name and is
    // confirmed with cxButton2.
    answerModals(
            this, {[&](QWidget* modal) {
                auto* editor = qobject_cast<CustomerEditorDialog*>(modal);
                if (!editor) {
                    modal->close();
                    return;
                }
                caption = editor->windowTitle();
                editor->findChild<QLineEdit*>(QStringLiteral("cust_name"))->setText(QStringLiteral("新人"));
                editor->findChild<QPushButton*>(QStringLiteral("cxButton2"))->click();
            }});
    form.navigationAction(NavigationCommand::NewCustomer)->trigger();
    QCOMPARE(caption, QStringLiteral("新增客户资料"));
    QSqlQuery q(form.dataModule().connData());
    QVERIFY(q.exec(QStringLiteral("select group_id from cust_info where cust_name='新人'")) && q.next());
    // No group was chosen, so the new customer is stored with group -999, the same default that
    // CustomerTestDatabase::addCustomer uses.
    QCOMPARE(q.value(0).toInt(), -999);
}

void TestCustomerCommands::fieldConfigurationFromEditor()
{
    MainWindow& form = *m_s->form;
    bool fieldsShown = false;
    // The first modal is the editor, where bsSkinButton1 asks for field configuration; the second
    // modal is expected to be the fields dialog.
    answerModals(this, {[](QWidget* modal) {
                            modal->findChild<QPushButton*>(QStringLiteral("bsSkinButton1"))->click();
                        },
                        [&](QWidget* modal) {
                            fieldsShown = qobject_cast<CustomerFieldsDialog*>(modal) != nullptr;
                            modal->close();
                        }});
    form.navigationAction(NavigationCommand::NewCustomer)->trigger();
    QVERIFY(fieldsShown);
}

void TestCustomerCommands::infoSettingsRereadsTheCatalogue()
{
    MainWindow& form = *m_s->form;
    // The label of catalogue row 0 is changed and saved inside the fields dialog before it closes.
    answerModals(this, {[](QWidget* modal) {
                     auto* dialog = qobject_cast<CustomerFieldsDialog*>(modal);
                     if (dialog) {
                         CustomerCatalogueModel* model = dialog->catalogueModel();
                         model->setData(model->index(0, CustomerCatalogueModel::LabelColumn),
                                        QStringLiteral("姓名"));
                         dialog->saveCatalogue();
                     }
                     modal->close();
                 }});
    form.command(MainCommand::InfoSettings)->trigger();
    // The main window's catalogue model has to show the saved label, so it must be read again
    // after the dialog closes.
    QSqlQueryModel* catalogue = form.customerFieldsModel();
    QCOMPARE(catalogue->rowCount(), 33);
    QCOMPARE(catalogue->record(0).value(QStringLiteral("param_value")).toString(), QStringLiteral("姓名"));
}

void TestCustomerCommands::customerQueryOpensTheSearchFrame()
{
    MainWindow& form = *m_s->form;
    QSqlQuery q(form.dataModule().connData());
    // The customer gets an explicit id of 9001 and group -999; on failure the SQL error text is
    // printed.
    QVERIFY2(q.exec(QStringLiteral(
                     "insert into cust_info(cust_id, cust_name, group_id) values(9001, '查询甲', -999)")),
             qPrintable(q.lastError().text()));
    // Both ways of opening the query must leave one sub-window, holding the search frame.
    form.navigationAction(NavigationCommand::CustomerQuery)->trigger();
    form.command(MainCommand::CustomerQuery)->trigger();
    QCOMPARE(form.mdiArea()->subWindowList().size(), 1);
    auto* frame = qobject_cast<CustomerSearchFrame*>(form.mdiArea()->subWindowList().first()->widget());
    QVERIFY(frame);

    // Editing a found customer opens the editor on it.
    frame->nameEdit()->setText(QStringLiteral("查询甲"));
    frame->runSearch();
    QCOMPARE(frame->resultView()->model()->rowCount(), 1);
    frame->resultView()->selectRow(0);
    QString caption;
    answerModals(this, {[&](QWidget* modal) {
                     caption = modal->windowTitle();
                     modal->close();
                 }});
    // editCustomer acts on the selected result row and opens a modal whose caption is the edit
    // caption rather than the new-customer one.
    frame->editCustomer();
    QCOMPARE(caption, QStringLiteral("修改客户资料"));
}

void TestCustomerCommands::laterWindowsSaySo_data()
{
    // Import and export are expected to show the same notice text in the notice panel instead of
    // opening a window.
    QTest::addColumn<MainCommand>("command");
    QTest::newRow("import") << MainCommand::CustomerImport;
    QTest::newRow("export") << MainCommand::CustomerExport;
}

void TestCustomerCommands::laterWindowsSaySo()
{
    QFETCH(MainCommand, command);
    m_s->form->command(command)->trigger();
    QCOMPARE(m_s->form->noticePanel()->text(), QStringLiteral("此功能尚未开放"));
}

QTEST_MAIN(TestCustomerCommands)
#include "tst_customercommands.moc"
