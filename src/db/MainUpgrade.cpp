/*
 * Brings a database up to the main window's schema in two layers. ensureLoginTokens and
 * CustomerSearchIndex::ensure run on every call, outside any transaction. Then, only while no
 * CustomerFields parameter row exists, one Transaction covers creating vis_cust with its indexes
 * and inserting the default customer fields.
 */
#include "MainUpgrade.h"

#include "CustomerFields.h"
#include "CustomerSearchIndex.h"
#include "Database.h"
#include "Schema.h"
#include "SysParams.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

bool MainUpgrade::ensureLoginTokens(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    // "if not exists" turns every repeat call into a no-op; a failure reports the driver's raw
    // error text rather than Database::describe.
    if (q.exec(QStringLiteral("create table if not exists login_tokens ("
                              "user_id integer primary key, token_hash text not null)")))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool MainUpgrade::run(const QSqlDatabase& db, QString* error, bool* ran)
{
    if (ran)
        *ran = false;
    // A failure here returns before the marker check, so *ran stays false and no transaction has
    // been opened.
    if (!ensureLoginTokens(db, error) || !CustomerSearchIndex::ensure(db, error))
        return false;
    if (SysParams::exists(db, SysParams::CustomerFields))
        return true;

    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    // The memo columns (SmsContent, remark, remark2, remark3) are TEXT in SQLite from the
    // start, so only vis_cust can be missing here.
    if (!Schema::tableExists(db, QStringLiteral("vis_cust"))) {
        QSqlQuery q(db);
        if (!q.exec(Schema::tableDefinition(QStringLiteral("vis_cust")))) {
            if (error)
                *error = Database::describe(q.lastError());
            return false;
        }
        if (!Schema::createIndexes(db, QStringLiteral("vis_cust"), error))
            return false;
    }
    // The field rows are inserted after vis_cust is in place, so the marker only appears once the
    // table does; the first failing insert ends the upgrade.
    for (const CustomerField& field : CustomerFields::defaults()) {
        if (!CustomerFields::insert(db, field, error))
            return false;
    }
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    if (ran)
        *ran = true;
    return true;
}
