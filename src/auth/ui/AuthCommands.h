#pragma once

#include <QSqlDatabase>

class IniFile;
class QWidget;
class MainWindow;

// Connects the main window's account commands "修改登陆密码(&P)", "用户管理(&U)" and
// "取消自动登录(&C)" to the commands below. Call it once, after the menus exist.
void installAuthCommands(MainWindow& mainForm);

// "修改登陆密码(&P)": the password change of the logged-in user, modal.
void changeOwnPassword(QWidget* parent, const QSqlDatabase& db, IniFile& conf);
// "用户管理(&U)": the user manager, modal.
void manageUsers(QWidget* parent, const QSqlDatabase& db);
// "取消自动登录(&C)": asks, then ends the remembered login. True when it was ended.
bool cancelAutoLogin(QWidget* parent, const QSqlDatabase& db, IniFile& conf);
