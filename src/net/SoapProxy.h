#pragma once

#include "SoapClient.h"

#include <memory>

// What both service proxies share: the factory and the SOAP client set up from the
// service's names and default path (Derived::service()).
template <typename Derived>
class SoapProxy
{
public:
    // Creating the proxy sends nothing. An empty address means the built-in default
    // path on the default host; with useWsdl the address is the service description.
    static std::shared_ptr<Derived> create(bool useWsdl, const QString& address,
                                           std::shared_ptr<HttpTransport> transport = {})
    {
        return std::make_shared<Derived>(useWsdl, address, std::move(transport));
    }

    const SoapClient& client() const { return m_client; }

protected:
    SoapProxy(bool useWsdl, const QString& address, std::shared_ptr<HttpTransport> transport)
        : m_client(Derived::service(), useWsdl, address, std::move(transport))
    {}

    SoapClient m_client;
};
