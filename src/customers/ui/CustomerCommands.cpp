/*
 * Wires the main window's customer commands to their windows and dialogs. Child windows are
 * obtained through MainWindow::showChildWindow() under fixed names, and each window or dialog gets
 * callbacks that route notices, dialling and field configuration back to the main window. Field
 * configuration reloads the main window's catalogue of customer fields when the dialog reports
 * that it was written. installCustomerCommands() connects the actions, and setSmsComposer() sets a
 * composer that customer lists pick up when they are made.
 */
#include "CustomerCommands.h"

#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "customers/CustomerFileFolder.h"
#include "customers/ui/CustomerEditorDialog.h"
#include "customers/ui/CustomerFieldsDialog.h"
#include "customers/ui/CustomerListWindow.h"
#include "customers/ui/CustomerSearchFrame.h"
#include "db/SysParams.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

// These names are passed to showChildWindow() to identify each child window.
const QString listWindowName = QStringLiteral("frmCustInfo");
const QString monitorName = QStringLiteral("FrmGateway");
const QString searchWindowName = QStringLiteral("frmQryCust");

// The main window keeps the catalogue open; windows made later read the new one.
void reloadCatalogue(MainWindow& mainForm)
{
    QSqlQuery query(mainForm.dataModule().connData());
    // The model reads rows out of order, so the query must not be forward-only.
    query.setForwardOnly(false);
    query.prepare(QStringLiteral("select * from sys_params where param_type_id=:type order by presave3"));
    query.bindValue(QStringLiteral(":type"), int(SysParams::CustomerFields));
    // If the query fails, the model keeps the catalogue it already had.
    if (query.exec())
        mainForm.customerFieldsModel()->setQuery(std::move(query));
}

} // namespace

namespace CustomerCommands {

namespace {

std::function<void(QWidget*, int)>& smsComposer()
{
    // As a function-local static there is one composer for the whole program, empty until
    // setSmsComposer() is called.
    static std::function<void(QWidget*, int)> compose;
    return compose;
}

} // namespace

void setSmsComposer(std::function<void(QWidget* parent, int customerId)> compose)
{
    smsComposer() = std::move(compose);
}

CustomerListWindow* openCustomerList(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    // The factory captures a pointer to the main window, and every callback it installs reaches
    // the main window through that pointer.
    QWidget* window = mainForm.showChildWindow(listWindowName, [form](QWidget* parent) {
        auto* list = new CustomerListWindow(form->dataModule().connData(),
                                            CustomerFileFolder::ofProgramHome(), parent);
        list->setNotice([form](const QString& text) { form->showNotice(text); });
        list->setDialer([form](const QString& number) { form->dialNumber(number); });
        list->setFieldConfiguration([form] { configureFields(*form); });
        list->setClosed([form] { form->showChildWindow(monitorName, nullptr); });
        // This is checked when the list is made, so a list created before setSmsComposer() gets no
        // composer. The installed lambda calls whatever composer is current at the time of use.
        if (smsComposer())
            list->setSmsComposer([list](int customerId) { smsComposer()(list, customerId); });
        return list;
    });
    // Maximises the MDI frame when the window sits in one.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->showMaximized();
    // The result is null if the window under this name is not a CustomerListWindow.
    return qobject_cast<CustomerListWindow*>(window);
}

std::optional<int> newCustomer(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    CustomerEditorDialog editor(mainForm.dataModule().connData(), CustomerFileFolder::ofProgramHome(), form);
    editor.setNotice([form](const QString& text) { form->showNotice(text); });
    editor.setDialer([form](const QString& number) { form->dialNumber(number); });
    editor.startNew();
    const bool accepted = editor.exec() == QDialog::Accepted;
    // Field configuration runs after the modal editor has closed, whether or not the editor was
    // accepted.
    if (editor.fieldConfigurationChosen())
        configureFields(mainForm);
    // The new customer's id is answered only when the editor was accepted.
    return accepted ? editor.resultCustomerId() : std::nullopt;
}

bool editCustomer(MainWindow& mainForm, int customerId, QWidget* parent)
{
    MainWindow* form = &mainForm;
    CustomerEditorDialog editor(mainForm.dataModule().connData(), CustomerFileFolder::ofProgramHome(),
                                parent);
    editor.setNotice([form](const QString& text) { form->showNotice(text); });
    editor.setDialer([form](const QString& number) { form->dialNumber(number); });
    // A customer that cannot be opened answers false without showing the dialog.
    if (!editor.openCustomer(customerId))
        return false;
    const bool accepted = editor.exec() == QDialog::Accepted;
    if (editor.fieldConfigurationChosen())
        configureFields(mainForm);
    return accepted;
}

CustomerSearchFrame* openCustomerSearch(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    QWidget* window = mainForm.showChildWindow(searchWindowName, [form](QWidget* parent) {
        auto* frame = new CustomerSearchFrame(form->dataModule().connData(), parent);
        CustomerSearchHandlers handlers;
        handlers.notice = [form](const QString& text) { form->showNotice(text); };
        handlers.dial = [form](const QString& number) { form->dialNumber(number); };
        // Editing from the search window opens the modal editor with the owner given by the frame
        // as its parent.
        handlers.edit = [form](int customerId, QWidget* owner) {
            return editCustomer(*form, customerId, owner);
        };
        frame->setHandlers(handlers);
        return frame;
    });
    return qobject_cast<CustomerSearchFrame*>(window);
}

void configureFields(MainWindow& mainForm)
{
    CustomerFieldsDialog dialog(mainForm.dataModule().connData(), &mainForm);
    // The reload runs only when the dialog reports that the catalogue was written.
    dialog.setCatalogueWritten([&mainForm] { reloadCatalogue(mainForm); });
    dialog.exec();
}

} // namespace CustomerCommands

void installCustomerCommands(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    // Each connection uses the main window as its context object, so the connections end with it.
    QObject::connect(mainForm.command(MainCommand::CustomerManagement), &QAction::triggered, form,
                     [form] { CustomerCommands::openCustomerList(*form); });
    QObject::connect(mainForm.navigationAction(NavigationCommand::NewCustomer), &QAction::triggered, form,
                     [form] { CustomerCommands::newCustomer(*form); });
    QObject::connect(mainForm.command(MainCommand::CustomerQuery), &QAction::triggered, form,
                     [form] { CustomerCommands::openCustomerSearch(*form); });
    QObject::connect(mainForm.command(MainCommand::InfoSettings), &QAction::triggered, form,
                     [form] { CustomerCommands::configureFields(*form); });
}
