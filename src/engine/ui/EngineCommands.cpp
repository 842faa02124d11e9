#include "EngineCommands.h"

#include "SendingMethodDialog.h"
#include "SmsMonitorWindow.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "core/ProgramHome.h"
#include "engine/SmsEngine.h"
#include "net/ui/NetCommands.h"
#include "phone/PhoneConnections.h"
#include "phone/ui/PhoneCommands.h"
#include "util/ui/DialogService.h"

#include <QAction>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

QPointer<SmsMonitorWindow>& monitorPointer()
{
    static QPointer<SmsMonitorWindow> monitor;
    return monitor;
}

SmsMonitorWindow* showMonitor(MainWindow& mainForm)
{
    return qobject_cast<SmsMonitorWindow*>(
            mainForm.showChildWindow(QStringLiteral("FrmGateway"), [](QWidget* parent) {
                return new SmsMonitorWindow(ProgramHome::path(), PhoneConnections::instance(), parent);
            }));
}

} // namespace

SmsMonitorWindow* smsMonitor()
{
    return monitorPointer();
}

void changeSendingMethod(MainWindow& mainForm, SmsMonitorWindow& monitor)
{
    SmsEngine& engine = monitor.engine();
    SendingMethodDialog dialog(engine.method(), &mainForm);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (dialog.chosenMethod() != engine.method()) {
        // The pass in hand finishes first, which may take a phone's send timeout.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool changed = engine.changeMethod(dialog.chosenMethod(), &error);
        QGuiApplication::restoreOverrideCursor();
        if (!changed)
            dialogService().error(&mainForm, QStringLiteral("系统提示："), error);
    }
    const int method = engine.method();
    mainForm.applySendingMethod(method);
    switch (method) {
    case 0:
        showPhoneSettings(&mainForm, engine.phones());
        break;
    default:
        NetCommands::openGatewaySettings(&mainForm, mainForm.dataModule().connData(), method);
        break;
    }
}

void installEngineCommands(MainWindow& mainForm)
{
    SmsMonitorWindow* monitor = showMonitor(mainForm);
    monitorPointer() = monitor;
    // The monitor opens maximised.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(monitor->parentWidget()))
        frame->showMaximized();
    SmsEngine& engine = monitor->engine();
    mainForm.applySendingMethod(engine.method());
    QObject::connect(&engine, &SmsEngine::methodMenusChanged, &mainForm,
                     [&mainForm](int method) { mainForm.applySendingMethod(method); });
    NetCommands::setAfterGatewayWindowHook([] {
        if (SmsMonitorWindow* m = smsMonitor(); m && !m->engine().sendTimerActive())
            m->engine().gatewayStart();
    });
    if (QAction* action = mainForm.menuAction(QStringLiteral("短信监控(&M)")))
        QObject::connect(action, &QAction::triggered, &mainForm, [&mainForm] { showMonitor(mainForm); });
    if (QAction* action = mainForm.menuAction(QStringLiteral("发送方式设置(&P)")))
        QObject::connect(action, &QAction::triggered, &mainForm, [&mainForm] {
            if (SmsMonitorWindow* m = smsMonitor())
                changeSendingMethod(mainForm, *m);
        });
}
