#pragma once

#include <QString>

// The texts shown for the services' numeric results.
namespace ResultCodes {

// SmsService results (table A).
QString smsServiceText(int code);
// TeleService results (table B).
QString teleServiceText(int code);

} // namespace ResultCodes
