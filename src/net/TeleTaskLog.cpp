/*
 * Records each accepted tele-service request as one ip_task row and builds the comma-joined number
 * lists stored in its totel column. add() runs a single insert inside a Transaction: the row is
 * written only when both the insert and the commit succeed. Otherwise add() returns false with
 * *error filled.
 */
#include "TeleTaskLog.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "util/Clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace TeleTaskLog {

bool add(const QSqlDatabase& db, Kind kind, const QString& taskId, const QString& fromtel,
         const QString& totel, const QString& subject, QString* error)
{
    // Each failure path returns before commit(), so the insert is never committed on its own.
    Transaction transaction(db);
    if (!transaction.isActive()) {
        *error = transaction.error();
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(
            QStringLiteral("insert into ip_task(create_date,status,task_id,fromtel,totel,flag,presave1) "
                           "values(:createdate,0,:task_id,:fromtel,:totel,:flag,:presave1)"));
    // create_date is stored as text in the database's date-time format, not as a native timestamp.
    insert.bindValue(QStringLiteral(":createdate"), Clock::now().toString(Database::dateTimeFormat()));
    insert.bindValue(QStringLiteral(":task_id"), taskId);
    insert.bindValue(QStringLiteral(":fromtel"), fromtel);
    insert.bindValue(QStringLiteral(":totel"), totel);
    // flag holds the Kind's number: 1 call, 2 fax, 3 conference.
    insert.bindValue(QStringLiteral(":flag"), static_cast<int>(kind));
    // Only a fax has a subject; the others leave the column unset.
    insert.bindValue(QStringLiteral(":presave1"), kind == Kind::Fax ? QVariant(subject) : QVariant());
    if (!insert.exec()) {
        *error = Database::describe(insert.lastError());
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.error();
        return false;
    }
    return true;
}

// Leaves a trailing comma, and an empty list gives an empty string. For example, {" 138 ", "139"}
// becomes "138,139,".
QString numberList(const QStringList& numbers)
{
    QString list;
    for (const QString& number : numbers)
        list += number.trimmed() + QLatin1Char(',');
    return list;
}

} // namespace TeleTaskLog
