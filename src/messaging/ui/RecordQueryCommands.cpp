#include "RecordQueryCommands.h"

#include "MessagingCommands.h"
#include "SmsRecordPanel.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "customers/CustomerFileFolder.h"
#include "customers/ui/CustomerCommands.h"
#include "customers/ui/CustomerEditorDialog.h"
#include "messaging/SmsComposition.h"

#include <QAction>
#include <QMdiSubWindow>

namespace {

const QString panelName = QStringLiteral("frmQrySms");

// The customer editor as the customer windows open it; the saved name after OK.
std::optional<QString> runEditor(MainWindow& mainForm, CustomerEditorDialog& editor)
{
    MainWindow* form = &mainForm;
    editor.setNotice([form](const QString& text) { form->showNotice(text); });
    editor.setDialer([form](const QString& number) { form->dialNumber(number); });
    const bool accepted = editor.exec() == QDialog::Accepted;
    if (editor.fieldConfigurationChosen())
        CustomerCommands::configureFields(mainForm);
    if (!accepted)
        return std::nullopt;
    return editor.resultCustomerName();
}

} // namespace

namespace RecordQueryCommands {

SmsRecordPanelHandlers panelHandlers(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    SmsRecordPanelHandlers handlers;
    handlers.notice = [form](const QString& text) { form->showNotice(text); };
    // A reply is a plain SMS to the record's number; forwarding and resending keep the
    // record's text as it is.
    handlers.compose = [form](const ComposeRequest& request, QWidget* owner) {
        const SmsComposition::Mode mode =
                request.forwarding ? SmsComposition::Mode::Prepared : SmsComposition::Mode::Plain;
        MessagingCommands::compose(*form, int(mode), request.numbers, owner, request.text);
    };
    // The number goes in as the office mobile only: the editor stores that as the
    // new customer's number row, so the number is stored once.
    handlers.addCustomer = [form](const QString& number, QWidget* owner) {
        CustomerEditorDialog editor(form->dataModule().connData(), CustomerFileFolder::ofProgramHome(),
                                    owner);
        editor.startNew();
        editor.setMp1(number.trimmed());
        return runEditor(*form, editor);
    };
    handlers.editCustomer = [form](int customerId, QWidget* owner) -> std::optional<QString> {
        CustomerEditorDialog editor(form->dataModule().connData(), CustomerFileFolder::ofProgramHome(),
                                    owner);
        if (!editor.openCustomer(customerId))
            return std::nullopt;
        return runEditor(*form, editor);
    };
    return handlers;
}

SmsRecordPanel* openRecordQuery(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    QWidget* window = mainForm.showChildWindow(panelName, [form](QWidget* parent) {
        auto* panel = new SmsRecordPanel(form->dataModule().connData(), parent);
        panel->setHandlers(panelHandlers(*form));
        return panel;
    });
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->showMaximized();
    return qobject_cast<SmsRecordPanel*>(window);
}

} // namespace RecordQueryCommands

void installRecordQueryCommands(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    QObject::connect(mainForm.command(MainCommand::SmsRecordQuery), &QAction::triggered, form,
                     [form] { RecordQueryCommands::openRecordQuery(*form); });
}
