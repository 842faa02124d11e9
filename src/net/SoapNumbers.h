#pragma once

#include <QString>

// Number fields of the services' replies. Text that is not a number is an error the
// caller shows, never a silent 0.
namespace SoapNumbers {

// A decimal 32-bit integer, blanks around it allowed. Throws SoapError(BadNumber);
// field names the value in the message.
int toInt(const QString& text, const QString& field = {});

} // namespace SoapNumbers
