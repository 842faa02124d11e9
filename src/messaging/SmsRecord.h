#pragma once

#include <QString>

// One row of SmsRecordTable as the record query shows it.
struct SmsRecord
{
    qint64 id = 0; // smsIndex
    QString time;  // SmsTime, "yyyy-MM-dd HH:mm:ss"
    QString name;
    QString number;
    QString status;
    QString commName;
    QString content;
};
