#include "SmsService.h"

#include "NetDefaults.h"
#include "SoapError.h"
#include "SoapNumbers.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

SoapClient::Service SmsService::service()
{
    return {u"SmsService"_s, u"SmsServiceSoap"_s, NetDefaults::smsServicePath()};
}

std::shared_ptr<SmsService> SmsService::create(bool useWsdl, const QString& address,
                                               std::shared_ptr<HttpTransport> transport)
{
    return std::make_shared<SmsService>(useWsdl, address, std::move(transport));
}

SmsService::SmsService(bool useWsdl, const QString& address, std::shared_ptr<HttpTransport> transport)
    : m_client(service(), useWsdl, address, std::move(transport))
{}

int SmsService::intResult(const QString& operation, const SoapClient::ParamWriter& params) const
{
    const std::optional<XmlNode> result = m_client.call(operation, params);
    if (!result)
        throw SoapError(SoapError::Kind::MalformedXml,
                        u"服务器的应答不是有效的 SOAP 消息：缺少 %1Result"_s.arg(operation));
    return SoapNumbers::toInt(result->text, operation + u"Result"_s);
}

int SmsService::SmsSend(const QString& UserName, const QString& Pwd, const QString& Starttime,
                        const QString& SmsContent, const QStringList& ToPhoneList) const
{
    return intResult(u"SmsSend"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"UserName"_s, UserName);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"Starttime"_s, Starttime);
        SoapWrite::string(w, u"SmsContent"_s, SmsContent);
        SoapWrite::stringArray(w, u"ToPhoneList"_s, ToPhoneList);
    });
}

int SmsService::GetBalance(const QString& UserName, const QString& Pwd) const
{
    return intResult(u"GetBalance"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"UserName"_s, UserName);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
    });
}

int SmsService::ChangePassword(const QString& UserName, const QString& oldPwd, const QString& newPwd) const
{
    return intResult(u"ChangePassword"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"UserName"_s, UserName);
        SoapWrite::string(w, u"oldPwd"_s, oldPwd);
        SoapWrite::string(w, u"newPwd"_s, newPwd);
    });
}

ArrayOfStRecvSms SmsService::GetRecvSMS(const QString& UserName, const QString& Pwd) const
{
    const std::optional<XmlNode> result = m_client.call(u"GetRecvSMS"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"UserName"_s, UserName);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
    });
    ArrayOfStRecvSms messages;
    if (!result)
        return messages;
    for (const XmlNode* item : result->all(u"stRecvSms"_s))
        messages.append({item->childText(u"fromtel"_s), item->childText(u"smsmsg"_s),
                         item->childText(u"recvtime"_s)});
    return messages;
}
