/*
 * Checks and stores a user's own new password. apply() loads the account by id, accepts the old
 * password trimmed or as typed, and requires the trimmed new password and confirmation to agree.
 * It then stores a fresh hash through UserAccounts::setPasswd. A successful change for user id 0
 * also clears pwflag, and any failure leaves a reason for errorText().
 */
#include "PasswordChange.h"

#include "auth/PasswordHash.h"
#include "core/AppConfig.h"
#include "util/IniFile.h"

#include <utility>

namespace {

// Passwords are kept trimmed, but an account whose password was set with blanks
// around it still recognises the text exactly as it was set.
bool oldPasswordMatches(const QString& stored, const QString& typed)
{
    // Plain or empty stored values are compared trimmed on both sides, so a stored " abc " matches
    // a typed "abc".
    if (!PasswordHash::isHash(stored))
        return stored.trimmed() == typed.trimmed();
    // The trimmed text is tried first, then the text exactly as typed, for hashes made from
    // untrimmed text.
    return PasswordHash::verify(stored, typed.trimmed()) || PasswordHash::verify(stored, typed);
}

} // namespace

PasswordChange::PasswordChange(QSqlDatabase db, IniFile& conf)
    : m_accounts(std::move(db))
    , m_conf(conf)
{}

PasswordChange::Outcome PasswordChange::apply(int userId, const QString& oldPassword,
                                              const QString& newPassword, const QString& confirmation)
{
    const std::optional<UserAccount> account = m_accounts.findById(userId, &m_error);
    if (!account) {
        // findById leaves the error empty when the id is simply absent, so a reason is supplied
        // here.
        if (m_error.isEmpty())
            m_error = QStringLiteral("no account with id %1").arg(userId);
        return Outcome::Failed;
    }
    if (!oldPasswordMatches(account->passwd, oldPassword))
        return Outcome::WrongOldPassword;
    if (newPassword.trimmed() != confirmation.trimmed())
        return Outcome::Mismatch;

    const QString hash = PasswordHash::hash(confirmation.trimmed());
    if (hash.isNull()) {
        m_error = QStringLiteral("the password could not be hashed");
        return Outcome::Failed;
    }
    // setPasswd also ends a login remembered under the old password.
    if (!m_accounts.setPasswd(userId, hash, &m_error))
        return Outcome::Failed;

    // This runs only after the hash is stored, so a failed change leaves pwflag as it was.
    if (userId == 0) {
        AppConfig::current().setPwflag(0);
        m_conf.writeInteger(QStringLiteral("other"), QStringLiteral("pwflag"), 0);
    }
    return Outcome::Changed;
}

QString PasswordChange::message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::WrongOldPassword:
        return QStringLiteral("旧密码不正确！");
    case Outcome::Mismatch:
        return QStringLiteral("新密码与确认新密码不匹配，请重新输入！");
    case Outcome::Failed:
        return QStringLiteral("密码修改失败！");
    case Outcome::Changed:
        return QStringLiteral("密码修改成功！");
    }
    return {};
}
