#include "NetDefaults.h"

#include "core/AppConfig.h"

#include <algorithm>

namespace NetDefaults {

QString host()
{
    QString value = AppConfig::current().networkDefaultHost().trimmed();
    if (value.isEmpty())
        value = AppConfig::spec(AppConfig::Key::NetworkDefaultHost).defaultValue.toString();
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return withScheme(value);
}

int timeoutSeconds()
{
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
