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
    // As stored: empty (no password set) or a PasswordHash.
    QString passwd;
};

// The look-ups and the one update the login and the password change make on Users.
// A failing statement leaves its text in *error; a look-up that finds nothing leaves
// *error empty.
class UserAccounts
{
public:
    explicit UserAccounts(QSqlDatabase db);

    // Every user name, in table order.
    QStringList userNames(QString* error) const;
    // The first row with exactly this name.
    std::optional<UserAccount> findByName(const QString& userName, QString* error) const;
    std::optional<UserAccount> findById(int userId, QString* error) const;
    // False (with *error) when the statement failed or no row has the id.
    bool setPasswd(int userId, const QString& passwd, QString* error) const;

private:
    QSqlDatabase m_db;
};
