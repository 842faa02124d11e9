/*
 * Reads and writes the typed rows of sys_params, one prepared query per call on the caller's
 * connection. value takes the row of a type with the lowest param_id. setValue updates every row
 * of the type and inserts a row only when the update matched none, so after it succeeds the type
 * has at least one row. Database errors reach the caller as text from Database::describe.
 */
#include "SysParams.h"

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool SysParams::exists(const QSqlDatabase& db, int type)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select 1 from sys_params where param_type_id=:t limit 1"));
    q.bindValue(QStringLiteral(":t"), type);
    // A failed exec and an empty result both give false, so a caller cannot tell a missing row
    // from a failing query.
    return q.exec() && q.next();
}

QString SysParams::value(const QSqlDatabase& db, int type, const QString& defaultValue, bool* found)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
            "select param_value from sys_params where param_type_id=:t order by param_id limit 1"));
    q.bindValue(QStringLiteral(":t"), type);
    // A failing query also counts as no hit: the default is returned and *found is set to false.
    const bool hit = q.exec() && q.next();
    if (found)
        *found = hit;
    return hit ? q.value(0).toString() : defaultValue;
}

bool SysParams::setValue(const QSqlDatabase& db, int type, const QString& value, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update sys_params set param_value=:v where param_type_id=:t"));
    q.bindValue(QStringLiteral(":v"), value);
    q.bindValue(QStringLiteral(":t"), type);
    if (!q.exec()) {
        if (error)
            *error = Database::describe(q.lastError());
        return false;
    }
    // Example: with no row of type -6, the update succeeds but affects 0 rows, so one row is
    // inserted with the value and an empty name and remark.
    if (q.numRowsAffected() > 0)
        return true;
    return insert(db, type, QString(), value, QString(), error);
}

bool SysParams::insert(const QSqlDatabase& db, int type, const QString& name, const QString& value,
                       const QString& remark, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into sys_params(param_type_id,param_name,param_value,remark) "
                             "values(:t,:n,:v,:r)"));
    q.bindValue(QStringLiteral(":t"), type);
    q.bindValue(QStringLiteral(":n"), name);
    q.bindValue(QStringLiteral(":v"), value);
    q.bindValue(QStringLiteral(":r"), remark);
    if (!q.exec()) {
        if (error)
            *error = Database::describe(q.lastError());
        return false;
    }
    return true;
}
