#pragma once

#include "SmsServiceTypes.h"
#include "SoapClient.h"

#include <QStringList>
#include <memory>

// The mobile SMS gateway (gateway 1). Every call blocks until the reply is read and
// throws SoapError on failure; a refused request comes back as its result code.
class SmsService
{
public:
    static SoapClient::Service service();

    // Creating the proxy sends nothing. An empty address means the built-in default
    // path on the default host; with useWsdl the address is the service description.
    static std::shared_ptr<SmsService> create(bool useWsdl, const QString& address,
                                              std::shared_ptr<HttpTransport> transport = {});

    SmsService(bool useWsdl, const QString& address, std::shared_ptr<HttpTransport> transport = {});

    const SoapClient& client() const { return m_client; }

    // 0 = sent, other values: result-code table A.
    int SmsSend(const QString& UserName, const QString& Pwd, const QString& Starttime,
                const QString& SmsContent, const QStringList& ToPhoneList) const;
    // The balance in hundredths of a yuan.
    int GetBalance(const QString& UserName, const QString& Pwd) const;
    // 0 = changed.
    int ChangePassword(const QString& UserName, const QString& oldPwd, const QString& newPwd) const;
    ArrayOfStRecvSms GetRecvSMS(const QString& UserName, const QString& Pwd) const;

private:
    int intResult(const QString& operation, const SoapClient::ParamWriter& params) const;

    SoapClient m_client;
};
