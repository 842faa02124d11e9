/*
 * Answers account questions from the current gateway settings and bundles what a tele-service
 * request needs.
 */
#include "TeleAccess.h"

#include "GatewayProxies.h"
#include "GatewaySettings.h"

namespace TeleAccess {

bool accountComplete()
{
    return GatewaySettings::current().gateway2.complete();
}

QString missingAccountText()
{
    return QStringLiteral("请输入正确的用户名和密码！\r\r如果您需要开通此功能，请与我们联系！");
}

Credentials credentials()
{
    // One settings snapshot keeps all four fields consistent with each other.
    const GatewaySettings settings = GatewaySettings::current();
    return {GatewayProxies::teleService(), settings.gateway2.userName, settings.gateway2.passwordDigest,
            settings.callBackPrefix};
}

} // namespace TeleAccess
