/*
 * Tries the remembered automatic login first and shows the login window only when that does not
 * report LoggedIn. An accepted window still counts only if a session was actually set.
 */
#include "StartupLogin.h"

#include "auth/AutoLogin.h"
#include "auth/ui/LoginDialog.h"
#include "core/LoginSession.h"

bool runStartupLogin(QWidget* parent, const QSqlDatabase& db, const QString& databaseError, IniFile& conf,
                     const QString& productName, bool adminPasswordEmpty)
{
    if (AutoLogin::tryLogin(db, conf) == AutoLogin::Result::LoggedIn)
        return true;
    LoginDialog login(db, databaseError, conf, productName, adminPasswordEmpty, parent);
    return login.exec() == QDialog::Accepted && LoginSession::current().isLoggedIn();
}
