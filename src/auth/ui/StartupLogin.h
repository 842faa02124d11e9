#pragma once

#include <QSqlDatabase>
#include <QString>

class IniFile;
class QWidget;

// The login step of the main window's start-up: the automatic login with the name
// remembered in conf.ini, or else the login window (LoginDialog, findable through
// LoginDialog::activeInstance() while it is shown). Returns true once
// LoginSession::current() is set; false when the user chose "退出" or entered a wrong
// password three times, and the program is to end. databaseError: why db could not be
// opened, when it could not; the login window shows it.
bool runStartupLogin(QWidget* parent, const QSqlDatabase& db, const QString& databaseError, IniFile& conf,
                     const QString& productName, bool adminPasswordEmpty);
