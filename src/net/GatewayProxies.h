#pragma once

#include "GatewaySettings.h"
#include "SmsService.h"
#include "TeleService.h"

#include <memory>

// The program's one SmsService and one TeleService interface. The gateway start puts
// new ones in place; callers take a shared copy, so a replacement never pulls an
// interface away from a call in progress on another thread.
class GatewayProxies
{
public:
    // nullptr when the gateway has none (its settings were never complete).
    static std::shared_ptr<SmsService> smsService();
    static std::shared_ptr<TeleService> teleService();
    static void setSmsService(std::shared_ptr<SmsService> service);
    static void setTeleService(std::shared_ptr<TeleService> service);

    // The proxy part of the gateway start: a new interface (use-WSDL set) for each
    // gateway whose account is complete; an incomplete one keeps what it had.
    // Returns for each gateway whether a new interface was made.
    struct Renewed
    {
        bool gateway1 = false;
        bool gateway2 = false;
    };
    static Renewed renew(const GatewaySettings& settings);
};
