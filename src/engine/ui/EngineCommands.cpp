/*
 * Wires the SMS engine into the main window. It builds the SMS monitor and routes the monitor's
 * buttons and the engine's signals to main-window actions. It also hooks the gateway windows and
 * the two menu commands, and then starts the engine. changeSendingMethod runs the method dialog.
 * Afterwards it shows the menu and settings of the method the engine actually has, which differs
 * from the user's choice when the change fails.
 */
#include "EngineCommands.h"

#include "QuickContactsPage.h"
#include "SendingMethodDialog.h"
#include "SmsMonitorWindow.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "app/ui/NotificationPopup.h"
#include "customers/ui/CustomerCommands.h"
#include "engine/SmsEngine.h"
#include "messaging/ui/ComposeArea.h"
#include "messaging/ui/RecordQueryCommands.h"
#include "messaging/ui/SmsRecordPanel.h"
#include "net/ui/NetCommands.h"
#include "phone/PhoneConnections.h"
#include "phone/ui/PhoneCommands.h"
#include "util/ui/DialogService.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>

namespace {

// Used both as the monitor's object name and as the key for showChildWindow, so the two must
// match.
const QString monitorName = QStringLiteral("FrmGateway");

} // namespace

void changeSendingMethod(MainWindow& mainForm, SmsEngine& engine)
{
    SendingMethodDialog dialog(engine.method(), &mainForm);
    // Cancel changes nothing and opens no settings window.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // An unchanged choice skips changeMethod, but its settings window is still opened below.
    if (dialog.chosenMethod() != engine.method()) {
        // The pass in hand finishes first, which may take a phone's send timeout.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool changed = engine.changeMethod(dialog.chosenMethod(), &error);
        QGuiApplication::restoreOverrideCursor();
        if (!changed)
            dialogService().error(&mainForm, QStringLiteral("系统提示："), error);
    }
    // Read back from the engine, not from the dialog. After a failed change, the menu and settings
    // therefore match the method still in force.
    const SendingMethod method = engine.method();
    mainForm.applySendingMethod(method);
    switch (method) {
    case SendingMethod::Phone:
        showPhoneSettings(&mainForm, engine.phones());
        break;
    case SendingMethod::MobileGateway:
        NetCommands::openGatewaySettings(&mainForm, mainForm.dataModule().connData(), Gateway::Mobile);
        break;
    case SendingMethod::TelecomGateway:
        NetCommands::openGatewaySettings(&mainForm, mainForm.dataModule().connData(), Gateway::Telecom);
        break;
    }
}

SmsMonitorWindow* installEngineCommands(MainWindow& mainForm, SmsEngine& engine)
{
    // Created without a parent; addLastingChildWindow gives it to the main window.
    auto* monitor = new SmsMonitorWindow(engine, engine.phones(), mainForm.dataModule().connData());
    monitor->setObjectName(monitorName);
    monitor->quickContactsPage()->setNewCustomer(
            [&mainForm](QWidget*) { return CustomerCommands::newCustomer(mainForm); });
    monitor->todayPanel()->setHandlers(RecordQueryCommands::panelHandlers(mainForm));
    mainForm.addLastingChildWindow(monitor);
    MainWindow* form = &mainForm;
    QObject::connect(monitor, &SmsMonitorWindow::accountSettingsRequested, form, [form] {
        NetCommands::openGatewaySettings(form, form->dataModule().connData(), Gateway::Mobile);
    });
    QObject::connect(monitor, &SmsMonitorWindow::balanceRequested, form,
                     [form] { NetCommands::openBalance(form, Gateway::Mobile); });
    QObject::connect(monitor->composeArea(), &ComposeArea::queued, form,
                     [form](const QString& summary) { form->plStatusSms()->setText(summary); });

    // The menu gets nullopt while the engine switches, and the started method once the new method
    // runs.
    QObject::connect(&engine, &SmsEngine::methodChanging, &mainForm,
                     [&mainForm] { mainForm.applySendingMethod(std::nullopt); });
    QObject::connect(&engine, &SmsEngine::methodStarted, &mainForm,
                     [&mainForm](SendingMethod method) { mainForm.applySendingMethod(method); });
    QObject::connect(&engine, &SmsEngine::notificationRequested, &mainForm,
                     [](const QString& text) { showNotification(text, NotificationPopup::KindInfo); });
    // Closing a gateway window lets the engine start its gateway when needed.
    NetCommands::setAfterGatewayWindowHook([&engine] { engine.gatewayWindowClosed(); });
    QObject::connect(mainForm.command(MainCommand::SmsMonitor), &QAction::triggered, &mainForm,
                     [&mainForm] { mainForm.showChildWindow(monitorName, nullptr); });
    QObject::connect(mainForm.command(MainCommand::SendingMethodSettings), &QAction::triggered, &mainForm,
                     [&mainForm, &engine] { changeSendingMethod(mainForm, engine); });

    QString error;
    // A failed start is reported, but setup still completes, and the menu follows whatever method
    // the engine reports.
    if (!engine.start(&error))
        dialogService().error(&mainForm, QStringLiteral("系统提示："),
                              QStringLiteral("短信引擎无法启动：") + error);
    mainForm.applySendingMethod(engine.method());
    return monitor;
}
