#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Today's holiday for the holiday greeting: the name of the first holiday of the
// holiday list (resource_group) whose month and day are the date's.
class TodayHoliday
{
public:
    // What the holiday greeting gets when the day is no holiday.
    static QString unknown() { return QStringLiteral("未知节日"); }

    // The holiday's name, or unknown() when there is none or the look-up failed.
    static QString name(const QSqlDatabase& db, const QDate& date);
};
