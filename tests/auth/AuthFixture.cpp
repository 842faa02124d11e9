/*
 * Builds a throwaway program home for the auth tests, with a database whose tables come from
 * Schema and which holds only the administrator row. Each fixture opens its own named connection,
 * numbered by a counter shared across the file, so fixtures in one process never reuse a name;
 * every helper reaches the database through that name. Failures during setup, and failed
 * statements in addUser and exec, call qFatal, which ends the test run instead of letting a test
 * continue on a half-built database.
 */
#include "AuthFixture.h"

#include "auth/PasswordHash.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Only ever incremented, so each fixture's connection name is new within the process.
int s_fixtureCount = 0;

QString scalar(const QSqlDatabase& db, const QString& sql, int userId)
{
    QSqlQuery query(db);
    query.prepare(sql);
    query.bindValue(QStringLiteral(":id"), userId);
    // A failed query and a missing row both give an empty string, the same result as an empty
    // passwd.
    if (!query.exec() || !query.next())
        return {};
    return query.value(0).toString();
}

} // namespace

AuthFixture::AuthFixture()
    : m_connectionName(QStringLiteral("auth-fixture-%1").arg(++s_fixtureCount))
    , m_conf(m_home.filePath(QStringLiteral("conf.ini")))
{
    // The fixture stores passwords by the dozen; the program's full cost would spend
    // seconds on them and test nothing more.
    PasswordHash::setCost(PasswordHash::Cost::Minimum);
    QDir().mkpath(m_home.filePath(QStringLiteral("data")));
    QString error;
    QSqlDatabase database =
            Database::open(m_home.filePath(Database::relativeFilePath()), m_connectionName, true, &error);
    if (!database.isOpen())
        qFatal("cannot open the test database: %s", qPrintable(error));
    if (!Schema::create(database, &error))
        qFatal("cannot create the tables: %s", qPrintable(error));
    // The administrator row with id 0 and an empty passwd.
    exec(QStringLiteral("insert into users (user_id, user_name, passwd) values (0, 'admin', '')"));
}

AuthFixture::~AuthFixture()
{
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase AuthFixture::db() const
{
    // Passing false returns the existing connection without trying to open it again.
    return QSqlDatabase::database(m_connectionName, false);
}

void AuthFixture::addUser(int userId, const QString& name, const QString& password)
{
    QSqlQuery query(db());
    query.prepare(
            QStringLiteral("insert into users (user_id, user_name, passwd) values (:id, :name, :passwd)"));
    query.bindValue(QStringLiteral(":id"), userId);
    query.bindValue(QStringLiteral(":name"), name);
    // An empty password is stored without hashing, so it stays empty like the administrator's.
    query.bindValue(QStringLiteral(":passwd"), password.isEmpty() ? QString() : PasswordHash::hash(password));
    if (!query.exec())
        qFatal("cannot add a user: %s", qPrintable(query.lastError().text()));
}

void AuthFixture::exec(const QString& sql) const
{
    QSqlQuery query(db());
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

QString AuthFixture::passwd(int userId) const
{
    return scalar(db(), QStringLiteral("select passwd from users where user_id = :id"), userId);
}

QString AuthFixture::userName(int userId) const
{
    return scalar(db(), QStringLiteral("select user_name from users where user_id = :id"), userId);
}

int AuthFixture::userCount() const
{
    QSqlQuery query(db());
    query.exec(QStringLiteral("select count(*) from users"));
    // -1 marks a failed count, so it cannot be mistaken for an empty table.
    return query.next() ? query.value(0).toInt() : -1;
}

void AuthFixture::refuseWrites() const
{
    // One trigger for each kind of write, each aborting with 'refused'. Reads keep working while
    // every insert, update and delete on users fails.
    for (const char* event : {"insert", "update", "delete"})
        exec(QStringLiteral(
                     "create trigger refuse_%1 before %1 on users begin select raise(abort, 'refused'); end")
                     .arg(QLatin1String(event)));
}
