#pragma once

#include "SmsServiceTypes.h"
#include "SoapProxy.h"

#include <QStringList>
#include <memory>

// The mobile SMS gateway (gateway 1). Every call blocks until the reply is read and
// throws SoapError on failure; a refused request comes back as its result code.
class SmsService : public SoapProxy<SmsService>
{
public:
    static SoapClient::Service service();

    // The most messages one GetRecvSMS reply may hand over. The engine asks every few
    // seconds, so a longer list is a broken or hostile gateway; it is refused whole.
    static constexpr qsizetype maxReceivedMessages = 1000;

    SmsService(bool useWsdl, const QString& address, std::shared_ptr<HttpTransport> transport = {});

    // ResultCodes::success when sent, otherwise one of SmsService's result codes.
    int SmsSend(const QString& UserName, const QString& Pwd, const QString& Starttime,
                const QString& SmsContent, const QStringList& ToPhoneList) const;
    // The balance in hundredths of a yuan.
    int GetBalance(const QString& UserName, const QString& Pwd) const;
    // 0 = changed.
    int ChangePassword(const QString& UserName, const QString& oldPwd, const QString& newPwd) const;
    ArrayOfStRecvSms GetRecvSMS(const QString& UserName, const QString& Pwd) const;
};
