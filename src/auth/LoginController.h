#pragma once

#include "auth/UserAccounts.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class IniFile;

// What the login window does with a name and a password. One controller lives as
// long as one login window: its count of wrong passwords starts at 0 with it, and
// only attempts with an existing user name count.
class LoginController
{
public:
    enum class Outcome {
        EmptyName,
        UnknownUser,
        WrongPassword,
        TooManyAttempts, // the program ends
        LoggedIn,        // LoginSession::current() is set
        DatabaseError,   // errorText() says why
    };

    static constexpr int MaxAttempts = 3;

    // databaseError: why db could not be opened, when it could not; it is then the
    // errorText() of every look-up, since a closed connection cannot say it itself.
    LoginController(QSqlDatabase db, IniFile& conf, QString databaseError = {});

    // The names for the drop-down list, in table order.
    QStringList userNames();

    static bool isNameBlank(const QString& userName) { return userName.trimmed().isEmpty(); }
    // The name is compared trimmed, the password exactly as typed. With rememberLogin
    // a successful login is remembered for the automatic login.
    Outcome submit(const QString& userName, const QString& password, bool rememberLogin);

    int attempts() const { return m_attempts; }
    QString errorText() const { return m_error; }

    // The warning shown for an outcome; empty for LoggedIn.
    static QString message(Outcome outcome);
    static QString messageCaption() { return QStringLiteral("系统提示："); }
    static QString confirmationCaption() { return QStringLiteral("确认"); }
    static QString informationCaption() { return QStringLiteral("信息"); }
    static QString rememberQuestion() { return QStringLiteral("以后自动用当前用户登录，确定吗？"); }
    static QString rememberNote()
    {
        return QStringLiteral("已启动自动登录，可在菜单-系统-取消登录或者修改密码 来取消自动登录！");
    }
    static QString emptyAdministratorPasswordHint()
    {
        return QStringLiteral("提示：管理员密码为空，请及时修改");
    }
    // The hint is shown while conf.ini's pwflag is 1.
    static bool showsHint(int pwflag) { return pwflag == 1; }

private:
    void preferOpenError();

    UserAccounts m_accounts;
    IniFile& m_conf;
    QString m_databaseError;
    int m_attempts = 0;
    QString m_error;
};
