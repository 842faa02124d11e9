/*
 * Turns a typed number into the digits kept in cust_phone and picks its type from the leading
 * digits.
 */
#include "CustomerPhone.h"

#include "util/PhoneNumbers.h"

CustomerPhone CustomerPhone::fromTyped(const QString& typed)
{
    const QString digits = digitsOnly(typed.trimmed());
    return {digits, typeForDigits(digits)};
}

CustomerPhone::Type CustomerPhone::typeForDigits(const QString& digits)
{
    for (const char* prefix : {"13", "15", "013", "015"}) {
        if (digits.startsWith(QLatin1String(prefix)))
            return Mobile;
    }
    return FixedLine;
}
