#include "AutoLogin.h"

#include "auth/LoginToken.h"
#include "auth/UserAccounts.h"
#include "core/LoginSession.h"
#include "util/IniFile.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

namespace {

const QString otherSection = QStringLiteral("other");
const QString autoLoginKey = QStringLiteral("AutoLogin");
const QString loginUserKey = QStringLiteral("LoginUser");
const QString pwKey = QStringLiteral("pw");
const QString administratorName = QStringLiteral("admin");

QString unscrambleRemembered(const QString& stored)
{
    try {
        return unscrambleText(stored, ScrambleKeys::login());
    } catch (const ScrambleConversionError&) {
        // Compared as stored, it cannot match a token's hash, so the login resets itself.
        return stored;
    }
}

QString rememberedUser(const IniFile& conf)
{
    return conf.readString(otherSection, loginUserKey, administratorName).trimmed();
}

} // namespace

AutoLogin::Result AutoLogin::tryLogin(const QSqlDatabase& db, IniFile& conf)
{
    if (conf.readInteger(otherSection, autoLoginKey, 0) != 1)
        return Result::NotEnabled;

    const QString userName = rememberedUser(conf);
    const QString token = unscrambleRemembered(conf.readString(otherSection, pwKey, scrambledEmpty()));

    const UserAccounts accounts(db);
    QString error;
    const std::optional<UserAccount> account = accounts.findByName(userName, &error);
    if (!error.isEmpty())
        return Result::Unavailable;
    if (account) {
        const QString stored = accounts.loginTokenHash(account->userId, &error);
        if (!error.isEmpty())
            return Result::Unavailable;
        const QString presented = LoginToken::hashOf(token);
        if (!stored.isEmpty() && !presented.isNull() && presented == stored) {
            LoginSession& session = LoginSession::current();
            session.userName = userName;
            session.userId = account->userId;
            return Result::LoggedIn;
        }
        // A token that does not match is of no further use to anybody.
        accounts.revokeLoginToken(account->userId, &error);
    }
    reset(conf);
    return Result::Reset;
}

bool AutoLogin::remember(const QSqlDatabase& db, IniFile& conf, int userId, const QString& userName)
{
    const QString token = LoginToken::generate();
    if (token.isEmpty())
        return false;
    QString error;
    // conf.ini first: when it cannot take the token, the database keeps no hash that
    // nobody holds the token of.
    return conf.writeInteger(otherSection, autoLoginKey, 1)
           && conf.writeString(otherSection, loginUserKey, userName)
           && conf.writeString(otherSection, pwKey, scrambleText(token, ScrambleKeys::login()))
           && UserAccounts(db).setLoginTokenHash(userId, LoginToken::hashOf(token), &error);
}

bool AutoLogin::revoke(const QSqlDatabase& db, int userId)
{
    QString error;
    return UserAccounts(db).revokeLoginToken(userId, &error);
}

bool AutoLogin::reset(IniFile& conf)
{
    return conf.writeInteger(otherSection, autoLoginKey, 0)
           && conf.writeString(otherSection, loginUserKey, administratorName)
           && conf.writeString(otherSection, pwKey, scrambledEmpty());
}

bool AutoLogin::cancel(const QSqlDatabase& db, IniFile& conf)
{
    const bool written = conf.writeInteger(otherSection, autoLoginKey, 0)
                         && conf.writeString(otherSection, pwKey, scrambledEmpty());
    // With the token gone from conf.ini the login is over for this home; the hash goes
    // too, so that an older copy of conf.ini is worthless. When the database cannot be
    // asked now, the next automatic login that finds no match removes it.
    const UserAccounts accounts(db);
    QString error;
    if (const std::optional<UserAccount> account = accounts.findByName(rememberedUser(conf), &error))
        accounts.revokeLoginToken(account->userId, &error);
    return written;
}

QString AutoLogin::scrambledEmpty()
{
    return scrambleText(QString(), ScrambleKeys::login());
}
