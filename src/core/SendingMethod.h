#pragma once

// How outgoing SMS leave the program; stored as the number in sys_params row -2.
enum class SendingMethod : int {
    Phone = 0,
    MobileGateway = 1,  // SmsService
    TelecomGateway = 2, // TeleService
};

// The two network gateways, numbered as their settings rows and the windows know them.
enum class Gateway : int {
    Mobile = 1,  // SmsService
    Telecom = 2, // TeleService
};

constexpr int toInt(SendingMethod method)
{
    return static_cast<int>(method);
}

constexpr int toInt(Gateway gateway)
{
    return static_cast<int>(gateway);
}
