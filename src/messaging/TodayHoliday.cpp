#include "TodayHoliday.h"

#include <QSqlQuery>
#include <QVariant>

QString TodayHoliday::name(const QSqlDatabase& db, const QDate& date)
{
    QSqlQuery q(db);
    q.prepare(
            QStringLiteral("select GROUP_NAME from resource_group where PARENT_GROUP_ID = ? and line_no = ? "
                           "order by GROUP_ID limit 1"));
    q.addBindValue(date.month());
    q.addBindValue(date.day());
    if (!q.exec() || !q.next())
        return unknown();
    const QString holiday = q.value(0).toString().trimmed();
    // A name of only spaces counts as no holiday.
    return holiday.isEmpty() ? unknown() : holiday;
}
