#pragma once

#include <QString>

// Money on the wire is in hundredths of a yuan; it is shown in yuan in general number
// format: 1575 -> "15.75", 1050 -> "10.5", 0 -> "0".
namespace Money {

QString yuanText(qint64 hundredths);
// The same from a decimal text such as ClientBalance.feecode; text that is not a
// number throws SoapError(BadNumber).
QString yuanText(const QString& hundredths);

} // namespace Money
