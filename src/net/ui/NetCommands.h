#pragma once

#include <QSqlDatabase>
#include <functional>

class QWidget;
class MainWindow;

// Connects the main window's gateway commands to the gateway windows:
// "短信网关设置(&W)" (gateway 1), "短信网关二设置" and "基本设置" (gateway 2) open the
// settings window; "余额查询(&B)" / "余额查询" the balance window and "修改密码(&P)" /
// "密码修改" / "修改密码" the password window, for the gateway the entry carries.
void installNetCommands(MainWindow& mainForm);

namespace NetCommands {

// Run after any of the three windows closed, so new settings take effect: the SMS
// monitor sets it to "run the gateway start if sending is stopped".
void setAfterGatewayWindowHook(std::function<void()> hook);

// Each opens its window modally and runs the hook when it closes. Returns when the
// window has closed; the settings window returns whether it saved.
bool openGatewaySettings(QWidget* parent, const QSqlDatabase& db, int gateway);
void openBalance(QWidget* parent, int gateway);
void openPasswordChange(QWidget* parent, const QSqlDatabase& db, int gateway);

} // namespace NetCommands
