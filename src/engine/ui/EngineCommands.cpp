#include "EngineCommands.h"

#include "TFrmGateway.h"
#include "TfrmSendType.h"
#include "app/ProgramHome.h"
#include "app/Tdm1.h"
#include "app/ui/TMainForm.h"
#include "engine/SmsEngine.h"
#include "engine/phone/PhoneConnections.h"
#include "engine/phone/ui/PhoneCommands.h"
#include "net/ui/NetCommands.h"
#include "util/ui/DialogService.h"

#include <QAction>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

QPointer<TFrmGateway>& monitorPointer()
{
    static QPointer<TFrmGateway> monitor;
    return monitor;
}

TFrmGateway* showMonitor(TMainForm& mainForm)
{
    return qobject_cast<TFrmGateway*>(
            mainForm.showChildWindow(QStringLiteral("FrmGateway"), [](QWidget* parent) {
                return new TFrmGateway(ProgramHome::path(), PhoneConnections::instance(), parent);
            }));
}

} // namespace

TFrmGateway* smsMonitor()
{
    return monitorPointer();
}

void changeSendingMethod(TMainForm& mainForm, TFrmGateway& monitor)
{
    SmsEngine& engine = monitor.engine();
    TfrmSendType dialog(engine.method(), &mainForm);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (dialog.chosenMethod() != engine.method()) {
        // The pass in hand finishes first, which may take a phone's send timeout.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool changed = engine.changeMethod(dialog.chosenMethod(), &error);
        QGuiApplication::restoreOverrideCursor();
        if (!changed)
            SkinMessage1().error(&mainForm, QStringLiteral("系统提示："), error);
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

void installEngineCommands(TMainForm& mainForm)
{
    TFrmGateway* monitor = showMonitor(mainForm);
    monitorPointer() = monitor;
    // The monitor opens maximised.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(monitor->parentWidget()))
        frame->showMaximized();
    SmsEngine& engine = monitor->engine();
    mainForm.applySendingMethod(engine.method());
    QObject::connect(&engine, &SmsEngine::methodMenusChanged, &mainForm,
                     [&mainForm](int method) { mainForm.applySendingMethod(method); });
    NetCommands::setAfterGatewayWindowHook([] {
        if (TFrmGateway* m = smsMonitor(); m && !m->engine().sendTimerActive())
            m->engine().gatewayStart();
    });
    if (QAction* action = mainForm.menuAction(QStringLiteral("短信监控(&M)")))
        QObject::connect(action, &QAction::triggered, &mainForm, [&mainForm] { showMonitor(mainForm); });
    if (QAction* action = mainForm.menuAction(QStringLiteral("发送方式设置(&P)")))
        QObject::connect(action, &QAction::triggered, &mainForm, [&mainForm] {
            if (TFrmGateway* m = smsMonitor())
                changeSendingMethod(mainForm, *m);
        });
}
