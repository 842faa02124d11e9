#pragma once

#include <QString>

class GatewaySettings;

// The balance window's query: a fresh proxy of the gateway (use-WSDL set, the
// gateway's stored address), one call, the balance in yuan as shown ("15.75").
// Blocks; throws SoapError.
namespace BalanceQuery {

QString run(int gateway, const GatewaySettings& settings);

} // namespace BalanceQuery
