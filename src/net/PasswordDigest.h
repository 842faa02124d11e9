#pragma once

#include <QString>

// The only form in which gateway passwords are stored or sent: MD5 of the trimmed
// password in GBK, as 32 lowercase hexadecimal digits.
namespace PasswordDigest {

QString of(const QString& password);
// Whether a stored value looks like a digest (the settings window decides by length).
constexpr int length = 32;

} // namespace PasswordDigest
