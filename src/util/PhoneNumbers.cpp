/*
 * Classifies and normalizes phone numbers by text prefix alone. Classification drops a trunk "0"
 * before "01" numbers other than "010", then matches the first three digits against two fixed
 * lists. Both normalizers keep only ASCII digits, then remove or add prefixes depending on length.
 */
#include "PhoneNumbers.h"

#include <QStringList>

namespace {

bool startsWith(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix));
}

bool isMobileWithTrunkZero(const QString& digits)
{
    return startsWith(digits, "013") || startsWith(digits, "015");
}

} // namespace

PhoneCarrier classifyPhoneNumber(const QString& number)
{
    static const QStringList telecom{QStringLiteral("133"), QStringLiteral("153"), QStringLiteral("180"),
                                     QStringLiteral("189")};
    static const QStringList unicom{QStringLiteral("130"), QStringLiteral("131"), QStringLiteral("132"),
                                    QStringLiteral("155"), QStringLiteral("156"), QStringLiteral("185"),
                                    QStringLiteral("186")};
    QString n = number.trimmed();
    // Example: "013312345678" loses its leading 0 and classifies by "133" as Telecom, while
    // "01012345678" and "02112345678" are fixed lines.
    if (!n.startsWith(QLatin1Char('1'))) {
        // "010" is Beijing's area code, not a mobile number with a trunk zero.
        if (startsWith(n, "010") || !startsWith(n, "01"))
            return CarrierFixedLine;
        n.remove(0, 1);
    }
    const QString prefix = n.left(3);
    if (telecom.contains(prefix))
        return CarrierTelecom;
    if (unicom.contains(prefix))
        return CarrierUnicom;
    // Any number reaching here whose prefix is in neither list counts as Mobile, however short it
    // is.
    return CarrierMobile;
}

QString normalizeForModem(const QString& number)
{
    const QString digits = digitsOnly(number);
    // Ten digits or fewer pass unchanged. "02112345678" becomes "10602112345678", while a number
    // starting "00" keeps its digits as they are.
    if (digits.size() <= 10)
        return digits;
    if (isMobileWithTrunkZero(digits))
        return digits.mid(1);
    if (startsWith(digits, "0") && !startsWith(digits, "00"))
        return QStringLiteral("106") + digits;
    return digits;
}

QString normalizeForGateway(const QString& number)
{
    QString digits = digitsOnly(number);
    // The length test keeps short numbers such as "8612" intact; "8613812345678" becomes
    // "13812345678".
    if (digits.size() > 10 && startsWith(digits, "86"))
        digits.remove(0, 2);
    if (digits.size() > 10 && isMobileWithTrunkZero(digits))
        digits.remove(0, 1);
    return digits;
}

QString digitsOnly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    }
    return out;
}

QString phoneCarrierName(PhoneCarrier carrier)
{
    switch (carrier) {
    case CarrierMobile:
        return QStringLiteral("CarrierMobile");
    case CarrierTelecom:
        return QStringLiteral("CarrierTelecom");
    case CarrierUnicom:
        return QStringLiteral("CarrierUnicom");
    case CarrierFixedLine:
        return QStringLiteral("CarrierFixedLine");
    }
    return QString();
}
