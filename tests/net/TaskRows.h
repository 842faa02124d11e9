/*
 * Reads every ip_task row into TaskRow values so that the tele-service tests can compare the
 * stored tasks field by field.
 */
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The rows of ip_task as the tele-service tests check them, oldest first.
struct TaskRow
{
    QString createDate;
    int status = -1;
    QString taskId;
    QString fromtel;
    QString totel;
    int flag = 0;
    // Kept as a QVariant so that a null presave1 stays distinct from an empty string.
    QVariant presave1;
};

inline QList<TaskRow> taskRows(const QSqlDatabase& db)
{
    QList<TaskRow> rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral(
            "select create_date,status,task_id,fromtel,totel,flag,presave1 from ip_task order by i_id"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toInt(), q.value(6)});
    return rows;
}
