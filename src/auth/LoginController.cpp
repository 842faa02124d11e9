/*
 * Drives one login window's checks: submit() trims the name, looks the account up through
 * UserAccounts, counts wrong passwords, and on success fills LoginSession::current() and then
 * either remembers or revokes the automatic login. Look-up errors land in m_error. When the
 * connection never opened, preferOpenError() replaces that text with the reason the constructor
 * was given. A non-empty password still stored as plain text is replaced by its hash after a
 * successful check.
 */
#include "LoginController.h"

#include "auth/AutoLogin.h"
#include "auth/PasswordHash.h"
#include "core/LoginSession.h"

#include <utility>

LoginController::LoginController(QSqlDatabase db, IniFile& conf, QString databaseError)
    : m_accounts(std::move(db))
    , m_conf(conf)
    , m_databaseError(std::move(databaseError))
{}

void LoginController::preferOpenError()
{
    // This applies only when a look-up failed on a closed connection: the generic text
    // UserAccounts reports then gives way to the reason the caller passed in.
    if (!m_error.isEmpty() && !m_accounts.database().isOpen() && !m_databaseError.isEmpty())
        m_error = m_databaseError;
}

QStringList LoginController::userNames()
{
    const QStringList names = m_accounts.userNames(&m_error);
    preferOpenError();
    return names;
}

LoginController::Outcome LoginController::submit(const QString& userName, const QString& password,
                                                 bool rememberLogin)
{
    const QString name = userName.trimmed();
    if (name.isEmpty())
        return Outcome::EmptyName;

    const std::optional<UserAccount> account = m_accounts.findByName(name, &m_error);
    if (!m_error.isEmpty()) {
        preferOpenError();
        return Outcome::DatabaseError;
    }
    if (!account)
        return Outcome::UnknownUser;

    // Attempts are counted only once the name exists. With MaxAttempts 3, the first two wrong
    // passwords give WrongPassword and the third gives TooManyAttempts, while a right password
    // before that still logs in.
    ++m_attempts;
    if (!PasswordHash::verify(account->passwd, password))
        return m_attempts >= MaxAttempts ? Outcome::TooManyAttempts : Outcome::WrongPassword;

    if (!account->passwd.isEmpty() && !PasswordHash::isHash(account->passwd)) {
        // A password kept in clear by an earlier installation is hashed now that it is
        // known; should that fail, the login still stands and the next one tries again.
        const QString hash = PasswordHash::hash(password);
        // The update's error is dropped, so it cannot turn this successful login into a failure.
        QString ignored;
        if (!hash.isNull())
            m_accounts.setPasswd(account->userId, hash, &ignored);
    }

    LoginSession& session = LoginSession::current();
    session.userName = name;
    session.userId = account->userId;
    if (rememberLogin)
        AutoLogin::remember(m_accounts.database(), m_conf, account->userId, name);
    else
        AutoLogin::revoke(m_accounts.database(), account->userId);
    return Outcome::LoggedIn;
}

QString LoginController::message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::EmptyName:
        return QStringLiteral("用户名称不能为空值，请输入用户名称！");
    case Outcome::UnknownUser:
        return QStringLiteral("该用户名称不存在，请重新输入！");
    case Outcome::WrongPassword:
        return QStringLiteral("用户密码错误，请重新输入！");
    case Outcome::TooManyAttempts:
        return QStringLiteral("由于用户密码输入三次错误，系统将自动退出！");
    case Outcome::DatabaseError:
        return QStringLiteral("无法读取用户资料：");
    case Outcome::LoggedIn:
        break;
    }
    return {};
}
