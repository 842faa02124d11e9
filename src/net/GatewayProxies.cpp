/*
 * Holds the program's single SmsService and TeleService interfaces in one function-local static
 * guarded by a mutex. The getters hand out shared copies, the setters swap them, and renew()
 * builds fresh interfaces from complete settings.
 */
#include "GatewayProxies.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct Proxies
{
    QMutex mutex;
    std::shared_ptr<SmsService> sms;
    std::shared_ptr<TeleService> tele;
};

Proxies& proxies()
{
    // Created on first use; the mutex is held only while a pointer is copied or swapped, never
    // during a service call.
    static Proxies p;
    return p;
}

} // namespace

std::shared_ptr<SmsService> GatewayProxies::smsService()
{
    QMutexLocker lock(&proxies().mutex);
    return proxies().sms;
}

std::shared_ptr<TeleService> GatewayProxies::teleService()
{
    QMutexLocker lock(&proxies().mutex);
    return proxies().tele;
}

void GatewayProxies::setSmsService(std::shared_ptr<SmsService> service)
{
    QMutexLocker lock(&proxies().mutex);
    proxies().sms = std::move(service);
}

void GatewayProxies::setTeleService(std::shared_ptr<TeleService> service)
{
    QMutexLocker lock(&proxies().mutex);
    proxies().tele = std::move(service);
}

GatewayProxies::Renewed GatewayProxies::renew(const GatewaySettings& settings)
{
    Renewed renewed;
    if (settings.gateway1.complete()) {
        setSmsService(SmsService::create(true, settings.gateway1.address.trimmed()));
        renewed.gateway1 = true;
    }
    // The two gateways are handled independently: both, one or neither may be renewed.
    if (settings.gateway2.complete()) {
        setTeleService(TeleService::create(true, settings.gateway2.address.trimmed()));
        renewed.gateway2 = true;
    }
    return renewed;
}
