#include "NetDefaults.h"

#include "core/AppConfig.h"

#include <algorithm>

namespace NetDefaults {

QString host()
{
    return AppConfig::current().gatewayHost();
}

int timeoutSeconds()
{
    // A configured value of 0 or less still gives a one-second timeout.
    return std::max(1, AppConfig::current().networkTimeoutSeconds());
}

QString address(const QString& path, bool useWsdl)
{
    return host() + path + (useWsdl ? QStringLiteral("?WSDL") : QString());
}

QString withScheme(const QString& address)
{
    if (address.isEmpty() || address.contains(QLatin1String("://")))
        return address;
    return QStringLiteral("http://") + address;
}

} // namespace NetDefaults
