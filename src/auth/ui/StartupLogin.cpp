#include "StartupLogin.h"

#include "app/LoginSession.h"
#include "auth/AutoLogin.h"
#include "auth/ui/TFrmLogin.h"

bool runStartupLogin(QWidget* parent, const QSqlDatabase& db, IniFile& conf, const QString& productName,
                     bool adminPasswordEmpty)
{
    if (AutoLogin::tryLogin(db, conf) == AutoLogin::Result::LoggedIn)
        return true;
    TFrmLogin login(db, conf, productName, adminPasswordEmpty, parent);
    return login.exec() == QDialog::Accepted && LoginSession::current().isLoggedIn();
}
