#pragma once

#include <QString>

// The texts shown for the services' numeric results.
namespace ResultCodes {

// What every operation of both services answers when it did what was asked.
constexpr int success = 0;
// TeleService's answers to a refused password change.
constexpr int wrongOldPassword = 501;
constexpr int unacceptableNewPassword = 502;

// The texts of SmsService's result codes.
QString smsServiceText(int code);
// The texts of TeleService's result codes.
QString teleServiceText(int code);

} // namespace ResultCodes
