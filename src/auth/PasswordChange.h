#pragma once

#include "auth/UserAccounts.h"

#include <QSqlDatabase>
#include <QString>

class IniFile;

// Changing the logged-in user's own password. The old password is checked and the
// new one stored trimmed, as a fresh hash.
class PasswordChange
{
public:
    enum class Outcome {
        WrongOldPassword,
        Mismatch, // new password and confirmation differ
        Failed,   // nothing was changed
        Changed,
    };

    // Longest text each of the three password boxes takes.
    static constexpr int MaxLength = 30;

    PasswordChange(QSqlDatabase db, IniFile& conf);

    // When the administrator's password changes, pwflag becomes 0 in conf.ini and in
    // AppConfig::current().
    Outcome apply(int userId, const QString& oldPassword, const QString& newPassword,
                  const QString& confirmation);

    // Why the last apply() failed, for the log; never shown in place of the message.
    QString errorText() const { return m_error; }

    static QString message(Outcome outcome);
    static QString messageCaption() { return QStringLiteral("系统提示："); }

private:
    UserAccounts m_accounts;
    IniFile& m_conf;
    QString m_error;
};
