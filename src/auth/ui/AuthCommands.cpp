/*
 * Wires three account actions of the main window to modal handlers and implements those handlers.
 * Each lambda captures the window pointer and reads the connection and configuration from its data
 * module when the action fires, not when the commands are installed. The window is also the
 * connection context, so the lambdas are dropped along with it. cancelAutoLogin asks first, and
 * returns false both when the user declines and when the configuration cannot be written.
 */
#include "AuthCommands.h"

#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "auth/AutoLogin.h"
#include "auth/ui/ChangePasswordDialog.h"
#include "auth/ui/UserManagerDialog.h"
#include "core/LoginSession.h"
#include "util/ui/DialogService.h"

#include <QAction>

void installAuthCommands(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    QObject::connect(mainForm.command(MainCommand::ChangeLoginPassword), &QAction::triggered, form, [form] {
        changeOwnPassword(form, form->dataModule().connData(), form->dataModule().conf());
    });
    QObject::connect(mainForm.command(MainCommand::UserManagement), &QAction::triggered, form,
                     [form] { manageUsers(form, form->dataModule().connData()); });
    QObject::connect(mainForm.command(MainCommand::CancelAutoLogin), &QAction::triggered, form,
                     [form] { cancelAutoLogin(form, form->dataModule().connData(), form->dataModule().conf()); });
}

void changeOwnPassword(QWidget* parent, const QSqlDatabase& db, IniFile& conf)
{
    // The dialog gets the id of whoever LoginSession::current() names at the moment the action
    // fires.
    ChangePasswordDialog window(db, conf, LoginSession::current().userId, parent);
    window.exec();
}

void manageUsers(QWidget* parent, const QSqlDatabase& db)
{
    UserManagerDialog window(db, parent);
    window.exec();
}

bool cancelAutoLogin(QWidget* parent, const QSqlDatabase& db, IniFile& conf)
{
    const QString caption = QStringLiteral("系统提示：");
    if (!dialogService().question(parent, caption, QStringLiteral("确定要取消自动登录吗？")))
        return false;
    if (!AutoLogin::cancel(db, conf)) {
        dialogService().error(parent, caption, QStringLiteral("无法写入配置文件：") + conf.path());
        return false;
    }
    dialogService().information(parent, caption, QStringLiteral("已取消自动登录!"));
    return true;
}
