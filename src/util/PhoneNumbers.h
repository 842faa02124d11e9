#pragma once

#include <QString>

// The carrier of a Chinese phone number; the integer values are stored and compared
// by the senders, so they must not change.
enum PhoneCarrier {
    CarrierMobile = 0, // China Mobile, and every mobile prefix not listed for the others
    CarrierTelecom = 1,
    CarrierUnicom = 2,
    CarrierFixedLine = 3,
};

PhoneCarrier classifyPhoneNumber(const QString& number);
// The form a phone (modem) sends to: digits only, a trunk "0" dropped from mobile
// numbers, fixed-line numbers with area code addressed through "106".
QString normalizeForModem(const QString& number);
// The form the SMS gateway expects: digits only, without "86" and without a trunk "0"
// before a mobile number.
QString normalizeForGateway(const QString& number);
// The ASCII digits 0-9 of the text, in order.
QString digitsOnly(const QString& text);
// "CarrierMobile", ... for messages and the command line.
QString phoneCarrierName(PhoneCarrier carrier);
