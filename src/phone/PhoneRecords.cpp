/*
 * Formats the time stamp as text; the zero stamp gives "0000-00-00 00:00:00".
 */
#include "phone/PhoneRecords.h"

QString SmsDateTime::toText() const
{
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
            .arg(year, 4, 10, QLatin1Char('0'))
            .arg(two(month), two(day), two(hour), two(minute), two(second));
}
