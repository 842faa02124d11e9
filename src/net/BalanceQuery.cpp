/*
 * Builds a gateway proxy from the stored account, makes one balance call and returns the result
 * formatted as yuan text.
 */
#include "BalanceQuery.h"

#include "GatewaySettings.h"
#include "Money.h"
#include "SmsService.h"
#include "TeleService.h"

namespace BalanceQuery {

QString run(int gateway, const GatewaySettings& settings)
{
    const GatewaySettings::Account& account = settings.account(gateway);
    // Gateway 2 goes through the tele-service proxy and reads its feecode; every other value uses
    // the SMS proxy's GetBalance.
    if (gateway == 2) {
        const auto service = TeleService::create(true, account.address);
        return Money::yuanText(
                service->getUserAccountBalance(account.userName, account.passwordDigest).feecode);
    }
    const auto service = SmsService::create(true, account.address);
    return Money::yuanText(service->GetBalance(account.userName, account.passwordDigest));
}

} // namespace BalanceQuery
