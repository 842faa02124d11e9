/*
 * Runs the SQL behind UserAccounts on the users and login_tokens tables through one shared
 * connection. Look-ups first check that the connection is open, then execute, and clear *error
 * only after a successful statement, so an empty *error with no result means nothing matched.
 * Writes that touch login_tokens first call MainUpgrade::ensureLoginTokens. setPasswd puts the
 * password update and the token delete in one transaction, so both are committed together.
 */
#include "UserAccounts.h"

#include "db/MainUpgrade.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <utility>

namespace {

// A closed connection (the file could not be opened) fails every statement without
// an error of its own; the caller must still learn why.
bool reportClosed(const QSqlDatabase& db, QString* error)
{
    if (db.isOpen())
        return false;
    // Prefers the driver's own text, falling back to a fixed message when the driver left none.
    const QString driverError = db.lastError().text();
    *error = driverError.isEmpty() ? QStringLiteral("数据库没有打开") : driverError;
    return true;
}

std::optional<UserAccount> firstAccount(const QSqlDatabase& db, QSqlQuery& query, QString* error)
{
    if (reportClosed(db, error))
        return std::nullopt;
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    error->clear();
    if (!query.next())
        return std::nullopt;
    UserAccount account;
    // Columns 0 to 2 follow the select lists of findByName and findById, which must keep that
    // order.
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
    if (reportClosed(m_db, error))
        return names;
    // Ordering by rowid gives the names in the table's stored order.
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
    // When names are duplicated, rowid order and limit 1 pick the earliest-stored row.
    query.prepare(QStringLiteral(
            "select user_id, user_name, passwd from users where user_name = :name order by rowid limit 1"));
    query.bindValue(QStringLiteral(":name"), userName);
    return firstAccount(m_db, query, error);
}

std::optional<UserAccount> UserAccounts::findById(int userId, QString* error) const
{
    QSqlQuery query(m_db);
    // There is no limit: firstAccount reads just the first row returned.
    query.prepare(QStringLiteral("select user_id, user_name, passwd from users where user_id = :id"));
    query.bindValue(QStringLiteral(":id"), userId);
    return firstAccount(m_db, query, error);
}

bool UserAccounts::setPasswd(int userId, const QString& passwd, QString* error) const
{
    // This runs before the transaction opens; when it fails, nothing has been written.
    if (!MainUpgrade::ensureLoginTokens(m_db, error))
        return false;
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        *error = transaction.error();
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("update users set passwd = :passwd where user_id = :id"));
    query.bindValue(QStringLiteral(":passwd"), passwd);
    query.bindValue(QStringLiteral(":id"), userId);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    // An id that matches no row executes fine but changes nothing, so it is reported here as an
    // error.
    if (query.numRowsAffected() < 1) {
        *error = QStringLiteral("no account with id %1").arg(userId);
        return false;
    }
    // The delete runs in the same transaction as the update, so the commit below makes the new
    // password and the forgotten token visible together.
    if (!deleteLoginToken(m_db, userId, error))
        return false;
    if (!transaction.commit()) {
        *error = transaction.error();
        return false;
    }
    error->clear();
    return true;
}

bool UserAccounts::deleteLoginToken(const QSqlDatabase& db, int userId, QString* error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("delete from login_tokens where user_id = :id"));
    query.bindValue(QStringLiteral(":id"), userId);
    // *error is left untouched on success; callers clear it themselves.
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}

QString UserAccounts::loginTokenHash(int userId, QString* error) const
{
    if (!MainUpgrade::ensureLoginTokens(m_db, error))
        return {};
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select token_hash from login_tokens where user_id = :id"));
    query.bindValue(QStringLiteral(":id"), userId);
    if (!query.exec()) {
        *error = query.lastError().text();
        return {};
    }
    error->clear();
    // Returns a null QString when the user has no row.
    return query.next() ? query.value(0).toString() : QString();
}

bool UserAccounts::setLoginTokenHash(int userId, const QString& hash, QString* error) const
{
    if (!MainUpgrade::ensureLoginTokens(m_db, error))
        return false;
    QSqlQuery query(m_db);
    // A single statement, so no transaction is needed; 'insert or replace' overwrites a
    // conflicting row instead of failing on it.
    query.prepare(
            QStringLiteral("insert or replace into login_tokens (user_id, token_hash) values (:id, :hash)"));
    query.bindValue(QStringLiteral(":id"), userId);
    query.bindValue(QStringLiteral(":hash"), hash);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    error->clear();
    return true;
}

bool UserAccounts::revokeLoginToken(int userId, QString* error) const
{
    // Deleting a row that does not exist succeeds, which is why a user with no remembered login
    // still gets true.
    if (!MainUpgrade::ensureLoginTokens(m_db, error) || !deleteLoginToken(m_db, userId, error))
        return false;
    error->clear();
    return true;
}
