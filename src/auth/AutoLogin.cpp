#include "AutoLogin.h"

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
        // Compared as stored, it cannot match a hash, so the login resets itself.
        return stored;
    }
}

} // namespace

AutoLogin::Result AutoLogin::tryLogin(const QSqlDatabase& db, IniFile& conf)
{
    if (conf.readInteger(otherSection, autoLoginKey, 0) != 1)
        return Result::NotEnabled;

    const QString userName = conf.readString(otherSection, loginUserKey, administratorName).trimmed();
    const QString remembered = unscrambleRemembered(conf.readString(otherSection, pwKey, scrambledEmpty()));

    QString error;
    const std::optional<UserAccount> account = UserAccounts(db).findByName(userName, &error);
    if (!error.isEmpty())
        return Result::Unavailable;
    if (account && account->passwd == remembered) {
        LoginSession& session = LoginSession::current();
        session.userName = userName;
        session.userId = account->userId;
        return Result::LoggedIn;
    }
    reset(conf);
    return Result::Reset;
}

bool AutoLogin::remember(IniFile& conf, const QString& userName, const QString& storedPasswd)
{
    return conf.writeInteger(otherSection, autoLoginKey, 1)
           && conf.writeString(otherSection, loginUserKey, userName)
           && conf.writeString(otherSection, pwKey, scrambleText(storedPasswd, ScrambleKeys::login()));
}

bool AutoLogin::reset(IniFile& conf)
{
    return conf.writeInteger(otherSection, autoLoginKey, 0)
           && conf.writeString(otherSection, loginUserKey, administratorName)
           && conf.writeString(otherSection, pwKey, scrambledEmpty());
}

bool AutoLogin::cancel(IniFile& conf)
{
    return conf.writeInteger(otherSection, autoLoginKey, 0);
}

QString AutoLogin::scrambledEmpty()
{
    return scrambleText(QString(), ScrambleKeys::login());
}
