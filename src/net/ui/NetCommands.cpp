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

} // namespace

namespace NetCommands {

void setAfterGatewayWindowHook(std::function<void()> hook)
{
    afterHook() = std::move(hook);
}

bool openGatewaySettings(QWidget* parent, const QSqlDatabase& db, Gateway gateway)
{
    bool saved = false;
    {
        GatewaySettingsDialog window(toInt(gateway), db, parent);
        saved = window.exec() == QDialog::Accepted;
    }
    afterWindowClosed();
    return saved;
}

void openBalance(QWidget* parent, Gateway gateway)
{
    {
        GatewayBalanceDialog window(toInt(gateway), parent);
        window.exec();
    }
    afterWindowClosed();
}

void openPasswordChange(QWidget* parent, const QSqlDatabase& db, Gateway gateway)
{
    {
        GatewayPasswordDialog window(toInt(gateway), db, parent);
        window.exec();
    }
    afterWindowClosed();
}

} // namespace NetCommands

void installNetCommands(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    const auto db = [form] { return form->dataModule().connData(); };
    const auto wire = [form](MainCommand id, const std::function<void()>& open) {
        QObject::connect(form->command(id), &QAction::triggered, form, open);
    };

    wire(MainCommand::Gateway1Settings,
         [=] { NetCommands::openGatewaySettings(form, db(), Gateway::Mobile); });
    wire(MainCommand::Gateway1Balance, [=] { NetCommands::openBalance(form, Gateway::Mobile); });
    wire(MainCommand::Gateway1Password,
         [=] { NetCommands::openPasswordChange(form, db(), Gateway::Mobile); });
    for (const MainCommand id : {MainCommand::Gateway2Settings, MainCommand::NetworkBasicSettings})
        wire(id, [=] { NetCommands::openGatewaySettings(form, db(), Gateway::Telecom); });
    wire(MainCommand::Gateway2Balance, [=] { NetCommands::openBalance(form, Gateway::Telecom); });
    for (const MainCommand id : {MainCommand::Gateway2Password, MainCommand::NetworkPassword})
        wire(id, [=] { NetCommands::openPasswordChange(form, db(), Gateway::Telecom); });
}
