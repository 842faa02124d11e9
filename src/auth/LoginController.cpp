#include "LoginController.h"

#include "auth/AutoLogin.h"
#include "auth/PasswordHash.h"
#include "core/LoginSession.h"

#include <utility>

LoginController::LoginController(QSqlDatabase db, IniFile& conf)
    : m_accounts(std::move(db))
    , m_conf(conf)
{}

QStringList LoginController::userNames()
{
    return m_accounts.userNames(&m_error);
}

LoginController::Outcome LoginController::submit(const QString& userName, const QString& password,
                                                 bool rememberLogin)
{
    const QString name = userName.trimmed();
    if (name.isEmpty())
        return Outcome::EmptyName;

    const std::optional<UserAccount> account = m_accounts.findByName(name, &m_error);
    if (!m_error.isEmpty())
        return Outcome::DatabaseError;
    if (!account)
        return Outcome::UnknownUser;

    ++m_attempts;
    if (!PasswordHash::verify(account->passwd, password))
        return m_attempts >= MaxAttempts ? Outcome::TooManyAttempts : Outcome::WrongPassword;

    LoginSession& session = LoginSession::current();
    session.userName = name;
    session.userId = account->userId;
    if (rememberLogin)
        AutoLogin::remember(m_conf, name, account->passwd);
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
