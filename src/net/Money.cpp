/*
 * Formats an amount given in hundredths of a yuan as yuan text. It uses only integer arithmetic,
 * drops a zero fraction and one trailing zero, and the text overload parses the number before
 * formatting it.
 */
#include "Money.h"

#include "SoapNumbers.h"

#include <cstdlib>

namespace Money {

QString yuanText(qint64 hundredths)
{
    // Integer arithmetic, so 10 hundredths never turns into 0.09999….
    const qint64 magnitude = std::llabs(hundredths);
    QString text = QString::number(magnitude / 100);
    const qint64 cents = magnitude % 100;
    if (cents != 0) {
        // The fraction is padded to two digits, so 5 hundredths gives "0.05". For 1050 this step
        // gives "10.50", and the chop below turns it into "10.5".
        text += QLatin1Char('.') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return hundredths < 0 ? QLatin1Char('-') + text : text;
}

QString yuanText(const QString& hundredths)
{
    return yuanText(SoapNumbers::toInt(hundredths, QStringLiteral("feecode")));
}

} // namespace Money
