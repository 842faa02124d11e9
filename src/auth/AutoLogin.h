#pragma once

#include <QSqlDatabase>
#include <QString>

class IniFile;

// The remembered login in conf.ini [other]: AutoLogin, LoginUser and pw. pw holds the
// account's stored password hash scrambled with the login key, never the password,
// so a password change (a new hash) ends the remembered login by itself.
class AutoLogin
{
public:
    enum class Result {
        NotEnabled, // AutoLogin is not 1: nothing was read or changed
        LoggedIn,   // LoginSession::current() is set
        Reset,      // the remembered login did not match and was reset
        Unavailable // the database could not be asked; conf.ini is left as it was
    };

    // The automatic login at start-up.
    static Result tryLogin(const QSqlDatabase& db, IniFile& conf);
    // Remembers a successful login for the next starts.
    static bool remember(IniFile& conf, const QString& userName, const QString& storedPasswd);
    // AutoLogin=0, LoginUser=admin, pw=the scrambled empty text.
    static bool reset(IniFile& conf);
    // The menu command: AutoLogin=0, the rest stays.
    static bool cancel(IniFile& conf);

    // The scrambled form of the empty text: a two-digit seed and nothing else.
    static QString scrambledEmpty();
};
