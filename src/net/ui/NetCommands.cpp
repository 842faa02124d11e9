#include "NetCommands.h"

#include "GatewayBalanceDialog.h"
#include "GatewayPasswordDialog.h"
#include "GatewaySettingsDialog.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"

#include <QAction>

namespace {

std::function<void()>& afterHook()
{
    static std::function<void()> hook;
    return hook;
}

void afterWindowClosed()
{
    if (afterHook())
        afterHook()();
}

int gatewayOf(const QAction* action, int fallback)
{
    const int tagged = action->data().toInt();
    return tagged == 1 || tagged == 2 ? tagged : fallback;
}

} // namespace

namespace NetCommands {

void setAfterGatewayWindowHook(std::function<void()> hook)
{
    afterHook() = std::move(hook);
}

bool openGatewaySettings(QWidget* parent, const QSqlDatabase& db, int gateway)
{
    bool saved = false;
    {
        GatewaySettingsDialog window(gateway, db, parent);
        saved = window.exec() == QDialog::Accepted;
    }
    afterWindowClosed();
    return saved;
}

void openBalance(QWidget* parent, int gateway)
{
    {
        GatewayBalanceDialog window(gateway, parent);
        window.exec();
    }
    afterWindowClosed();
}

void openPasswordChange(QWidget* parent, const QSqlDatabase& db, int gateway)
{
    {
        GatewayPasswordDialog window(gateway, db, parent);
        window.exec();
    }
    afterWindowClosed();
}

} // namespace NetCommands

void installNetCommands(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    const auto db = [form] { return form->dataModule().connData(); };
    const auto wire = [form](const QString& caption, const std::function<void(QAction*)>& open) {
        if (QAction* action = form->menuAction(caption))
            QObject::connect(action, &QAction::triggered, form, [action, open] { open(action); });
    };

    wire(QStringLiteral("短信网关设置(&W)"),
         [=](QAction*) { NetCommands::openGatewaySettings(form, db(), 1); });
    for (const QString& caption : {QStringLiteral("短信网关二设置"), QStringLiteral("基本设置")})
        wire(caption, [=](QAction*) { NetCommands::openGatewaySettings(form, db(), 2); });
    wire(QStringLiteral("余额查询(&B)"),
         [=](QAction* a) { NetCommands::openBalance(form, gatewayOf(a, 1)); });
    wire(QStringLiteral("余额查询"), [=](QAction* a) { NetCommands::openBalance(form, gatewayOf(a, 2)); });
    wire(QStringLiteral("修改密码(&P)"),
         [=](QAction* a) { NetCommands::openPasswordChange(form, db(), gatewayOf(a, 1)); });
    for (const QString& caption : {QStringLiteral("密码修改"), QStringLiteral("修改密码")})
        wire(caption, [=](QAction* a) { NetCommands::openPasswordChange(form, db(), gatewayOf(a, 2)); });
}
