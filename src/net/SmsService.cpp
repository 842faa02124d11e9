/*
 * Adapts the SMS gateway's four operations onto a generic SOAP proxy. service() names the service,
 * port and default path that select this gateway. Each operation sends its named parameters in a
 * fixed order and reads either an integer result or a list of received messages. The SoapRecord
 * specialization tells the array reader how one received message is laid out and how many may
 * arrive.
 */
#include "SmsService.h"

#include "NetDefaults.h"
#include "SoapRecord.h"

using namespace Qt::StringLiterals;

SoapClient::Service SmsService::service()
{
    // The name and port must match the service and port names in the gateway's WSDL, because
    // endpointFromWsdl selects the endpoint by them.
    return {u"SmsService"_s, u"SmsServiceSoap"_s, NetDefaults::smsServicePath()};
}

SmsService::SmsService(bool useWsdl, const QString& address, std::shared_ptr<HttpTransport> transport)
    : SoapProxy(useWsdl, address, std::move(transport))
{}

// Describes one received message to readSoapArray: the element name of each record, the most
// records accepted, and which child element fills which member.
template <>
struct SoapRecord<stRecvSms>
{
    static constexpr QStringView element = u"stRecvSms";
    // Reuses the service's own limit, so a reply with more than 1000 records is refused as a
    // whole.
    static constexpr qsizetype maxItems = SmsService::maxReceivedMessages;
    static auto fields()
    {
        return std::tuple{soapField(u"fromtel", &stRecvSms::fromtel),
                          soapField(u"smsmsg", &stRecvSms::smsmsg),
                          soapField(u"recvtime", &stRecvSms::recvtime)};
    }
};

int SmsService::SmsSend(const QString& UserName, const QString& Pwd, const QString& Starttime,
                        const QString& SmsContent, const QStringList& ToPhoneList) const
{
    // Parameters are written into the request in this order and under these exact names, which are
    // the element names the gateway expects.
    return m_client.callForInt(u"SmsSend"_s, {{u"UserName"_s, UserName},
                                              {u"Pwd"_s, Pwd},
                                              {u"Starttime"_s, Starttime},
                                              {u"SmsContent"_s, SmsContent},
                                              {u"ToPhoneList"_s, ToPhoneList}});
}

int SmsService::GetBalance(const QString& UserName, const QString& Pwd) const
{
    return m_client.callForInt(u"GetBalance"_s, {{u"UserName"_s, UserName}, {u"Pwd"_s, Pwd}});
}

int SmsService::ChangePassword(const QString& UserName, const QString& oldPwd, const QString& newPwd) const
{
    return m_client.callForInt(u"ChangePassword"_s,
                               {{u"UserName"_s, UserName}, {u"oldPwd"_s, oldPwd}, {u"newPwd"_s, newPwd}});
}

ArrayOfStRecvSms SmsService::GetRecvSMS(const QString& UserName, const QString& Pwd) const
{
    // Uses call rather than callForResult, so an absent result element is passed on as it is
    // instead of throwing.
    return readSoapArray<stRecvSms>(
            m_client.call(u"GetRecvSMS"_s, {{u"UserName"_s, UserName}, {u"Pwd"_s, Pwd}}));
}
