/*
 * Parses reply number fields, turning bad text into a BadNumber error that keeps the raw text.
 */
#include "SoapNumbers.h"

#include "SoapError.h"

namespace SoapNumbers {

int toInt(const QString& text, const QString& field)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        // An empty field name adds no stray space to the message.
        const QString what = field.isEmpty() ? QString() : field + QLatin1Char(' ');
        throw SoapError(SoapError::Kind::BadNumber,
                        QStringLiteral("服务器返回的 %1“%2”不是有效的数字").arg(what, text), text);
    }
    return value;
}

} // namespace SoapNumbers
