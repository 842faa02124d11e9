#pragma once

#include <QSqlDatabase>
#include <QString>

class IniFile;

// The remembered login in conf.ini [other]: AutoLogin, LoginUser and pw. pw holds a
// random token (scrambled with the login key, as the file has always kept it); the
// database keeps only the token's hash, in login_tokens beside the user. Neither the
// password nor its hash ever leaves the database, so a copy of the database cannot be
// turned into a login, and revoking the hash (a password change, "自动登录" unticked,
// the cancel command) ends the remembered login even for an old copy of conf.ini.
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
    // Remembers a successful login for the next starts: a new token for the user, its
    // hash in the database (replacing the user's earlier one), the token in conf.ini.
    static bool remember(const QSqlDatabase& db, IniFile& conf, int userId, const QString& userName);
    // Ends the user's remembered login in the database.
    static bool revoke(const QSqlDatabase& db, int userId);
    // AutoLogin=0, LoginUser=admin, pw=the scrambled empty text.
    static bool reset(IniFile& conf);
    // The menu command: AutoLogin=0 and the token gone from conf.ini and, for the
    // remembered user, from the database; LoginUser stays. False when conf.ini could
    // not be written.
    static bool cancel(const QSqlDatabase& db, IniFile& conf);

    // The scrambled form of the empty text: a two-digit seed and nothing else.
    static QString scrambledEmpty();
};
