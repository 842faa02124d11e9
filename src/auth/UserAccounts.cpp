#include "UserAccounts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <utility>

namespace {

std::optional<UserAccount> firstAccount(QSqlQuery& query, QString* error)
{
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    error->clear();
    if (!query.next())
        return std::nullopt;
    UserAccount account;
    account.userId = query.value(0).toInt();
    account.userName = query.value(1).toString();
    account.passwd = query.value(2).toString();
    return account;
}

} // namespace

UserAccounts::UserAccounts(QSqlDatabase db)
    : m_db(std::move(db))
{}

QStringList UserAccounts::userNames(QString* error) const
{
    QSqlQuery query(m_db);
    QStringList names;
    if (!query.exec(QStringLiteral("select user_name from users order by rowid"))) {
        *error = query.lastError().text();
        return names;
    }
    error->clear();
    while (query.next())
        names << query.value(0).toString();
    return names;
}

std::optional<UserAccount> UserAccounts::findByName(const QString& userName, QString* error) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
            "select user_id, user_name, passwd from users where user_name = :name order by rowid limit 1"));
    query.bindValue(QStringLiteral(":name"), userName);
    return firstAccount(query, error);
}

std::optional<UserAccount> UserAccounts::findById(int userId, QString* error) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select user_id, user_name, passwd from users where user_id = :id"));
    query.bindValue(QStringLiteral(":id"), userId);
    return firstAccount(query, error);
}

bool UserAccounts::setPasswd(int userId, const QString& passwd, QString* error) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("update users set passwd = :passwd where user_id = :id"));
    query.bindValue(QStringLiteral(":passwd"), passwd);
    query.bindValue(QStringLiteral(":id"), userId);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    if (query.numRowsAffected() < 1) {
        *error = QStringLiteral("no account with id %1").arg(userId);
        return false;
    }
    error->clear();
    return true;
}
