/*
 * Wires the messaging menu commands and the customer list's compose request to their dialogs.
 * installMessagingCommands() stores the function that gives the sending method in force, and
 * compose() calls it each time a window opens, so a changed setting applies to the next window.
 */
#include "MessagingCommands.h"

#include "ComposeArea.h"
#include "ComposeDialog.h"
#include "PhraseLibraryDialog.h"
#include "SmsSettingsDialog.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "customers/ui/CustomerCommands.h"
#include "messaging/RecipientSource.h"
#include "messaging/ReminderSwitches.h"
#include "util/ui/DialogService.h"

#include <QAction>

namespace {

// A function-local static, so it exists before installation; compose() falls back to the mobile
// gateway while it is empty.
std::function<SendingMethod()>& methodInForce()
{
    static std::function<SendingMethod()> method;
    return method;
}

} // namespace

namespace MessagingCommands {

void compose(MainWindow& mainForm, int mode, const QStringList& recipients, QWidget* parent,
             const QString& preparedText)
{
    const SendingMethod method = methodInForce() ? methodInForce()() : SendingMethod::MobileGateway;
    ComposeDialog window(mainForm.dataModule().connData(),
                         SmsComposition::modeFromInt(mode).value_or(SmsComposition::Mode::Plain), method,
                         parent);
    window.area()->setRecipients(recipients);
    // The prepared text is used in the Prepared mode only; other modes ignore it.
    if (window.area()->mode() == SmsComposition::Mode::Prepared)
        window.area()->setContent(preparedText);
    // Modal; the window lives on the stack and is gone when compose() returns.
    window.exec();
}

} // namespace MessagingCommands

void installMessagingCommands(MainWindow& mainForm, std::function<SendingMethod()> sendingMethod)
{
    methodInForce() = std::move(sendingMethod);
    MainWindow* form = &mainForm;
    // form as the context object disconnects these lambdas when the main window is destroyed.
    QObject::connect(form->command(MainCommand::PhraseLibrary), &QAction::triggered, form, [form] {
        PhraseLibraryDialog window(form->dataModule().connData(), form);
        window.exec();
    });
    QObject::connect(form->command(MainCommand::SmsTemplates), &QAction::triggered, form, [form] {
        const QSqlDatabase db = form->dataModule().connData();
        SmsSettingsDialog window(db, ReminderSwitches::current(db), form);
        window.exec();
    });
    // Each of the three send commands opens the compose window in its mode with no recipients.
    const std::pair<MainCommand, SmsComposition::Mode> composeCommands[] = {
            {MainCommand::SendSms, SmsComposition::Mode::Plain},
            {MainCommand::SendHolidaySms, SmsComposition::Mode::Holiday},
            {MainCommand::SendBirthdaySms, SmsComposition::Mode::Birthday},
    };
    for (const auto& [command, mode] : composeCommands) {
        QObject::connect(form->command(command), &QAction::triggered, form,
                         [form, mode] { MessagingCommands::compose(*form, int(mode), {}, form); });
    }
    // Opens the plain window for one customer's mobile numbers; when the look-up fails it shows
    // the error and opens nothing.
    CustomerCommands::setSmsComposer([form](QWidget* parent, int customerId) {
        const RecipientSource source(form->dataModule().connData());
        const std::optional<QStringList> numbers = source.mobileNumbers(customerId);
        if (!numbers) {
            dialogService().error(parent, QStringLiteral("系统提示："), source.lastError());
            return;
        }
        MessagingCommands::compose(*form, int(SmsComposition::Mode::Plain), *numbers, parent);
    });
}
