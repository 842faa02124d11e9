#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// One row of the Users table as the login needs it.
struct UserAccount
{
    int userId = -1;
    QString userName;
    // As stored: empty (no password set), a PasswordHash, or the plain text an earlier
    // installation kept.
    QString passwd;
};

// The look-ups and the one update the login and the password change make on Users.
// A failing statement leaves its text in *error; a look-up that finds nothing leaves
// *error empty.
class UserAccounts
{
public:
    explicit UserAccounts(QSqlDatabase db);

    const QSqlDatabase& database() const { return m_db; }

    // Every user name, in table order.
    QStringList userNames(QString* error) const;
    // The first row with exactly this name.
    std::optional<UserAccount> findByName(const QString& userName, QString* error) const;
    std::optional<UserAccount> findById(int userId, QString* error) const;
    // A new password ends the user's remembered login, in the same transaction.
    // False (with *error) when the statement failed or no row has the id.
    bool setPasswd(int userId, const QString& passwd, QString* error) const;
    // The statement that forgets a user's remembered login, for a caller that runs it
    // inside its own transaction (the user manager). login_tokens must exist.
    static bool deleteLoginToken(const QSqlDatabase& db, int userId, QString* error);

    // The hash of the user's remembered-login token; empty when none is remembered.
    QString loginTokenHash(int userId, QString* error) const;
    // Replaces the user's remembered login (one per user).
    bool setLoginTokenHash(int userId, const QString& hash, QString* error) const;
    // Forgets the user's remembered login; true also when there was none.
    bool revokeLoginToken(int userId, QString* error) const;

private:
    QSqlDatabase m_db;
};
