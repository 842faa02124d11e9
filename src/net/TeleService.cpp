#include "TeleService.h"

#include "NetDefaults.h"
#include "SoapError.h"
#include "SoapNumbers.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

SendResult readSendResult(const XmlNode& n)
{
    return {n.childInt(u"Result"_s), n.childText(u"SysMsgID"_s)};
}

template <typename T, typename Read>
QList<T> readArray(const std::optional<XmlNode>& result, const QString& itemName, Read read)
{
    QList<T> items;
    if (result)
        for (const XmlNode* item : result->all(itemName))
            items.append(read(*item));
    return items;
}

} // namespace

SoapClient::Service TeleService::service()
{
    return {u"TeleService"_s, u"TeleServiceSoap"_s, NetDefaults::teleServicePath()};
}

std::shared_ptr<TeleService> TeleService::create(bool useWsdl, const QString& address,
                                                 std::shared_ptr<HttpTransport> transport)
{
    return std::make_shared<TeleService>(useWsdl, address, std::move(transport));
}

TeleService::TeleService(bool useWsdl, const QString& address, std::shared_ptr<HttpTransport> transport)
    : m_client(service(), useWsdl, address, std::move(transport))
{}

XmlNode TeleService::requiredResult(const QString& operation, const SoapClient::ParamWriter& params) const
{
    std::optional<XmlNode> result = m_client.call(operation, params);
    if (!result)
        throw SoapError(SoapError::Kind::MalformedXml,
                        u"服务器的应答不是有效的 SOAP 消息：缺少 %1Result"_s.arg(operation));
    return std::move(*result);
}

SendResult TeleService::FaxSend(const QString& userAccount, const QString& Pwd, const QString& msgid,
                                const QString& Starttime, const QString& EndTime,
                                const QStringList& arrContent, const QStringList& arrPhone,
                                const QString& Area_c, const QString& hfrom, const QString& hto,
                                const QString& hsubject, int phonenum, int perTime,
                                const QString& Callingid) const
{
    return readSendResult(requiredResult(u"FaxSend"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"msgid"_s, msgid);
        SoapWrite::string(w, u"Starttime"_s, Starttime);
        SoapWrite::string(w, u"EndTime"_s, EndTime);
        SoapWrite::stringArray(w, u"arrContent"_s, arrContent);
        SoapWrite::stringArray(w, u"arrPhone"_s, arrPhone);
        SoapWrite::string(w, u"Area_c"_s, Area_c);
        SoapWrite::string(w, u"hfrom"_s, hfrom);
        SoapWrite::string(w, u"hto"_s, hto);
        SoapWrite::string(w, u"hsubject"_s, hsubject);
        SoapWrite::integer(w, u"phonenum"_s, phonenum);
        SoapWrite::integer(w, u"perTime"_s, perTime);
        SoapWrite::string(w, u"Callingid"_s, Callingid);
    }));
}

SendResult TeleService::SmsSend(const QString& userAccount, const QString& Pwd, const QString& Starttime,
                                const QString& EndTime, const QString& arrContent,
                                const QStringList& arrPhone, const QStringList& Hfrom,
                                const QString& msgid) const
{
    return readSendResult(requiredResult(u"SmsSend"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"Starttime"_s, Starttime);
        SoapWrite::string(w, u"EndTime"_s, EndTime);
        SoapWrite::string(w, u"arrContent"_s, arrContent);
        SoapWrite::stringArray(w, u"arrPhone"_s, arrPhone);
        SoapWrite::stringArray(w, u"Hfrom"_s, Hfrom);
        SoapWrite::string(w, u"msgid"_s, msgid);
    }));
}

SendResult TeleService::VoiceSend(const QString& userAccount, const QString& Pwd, const QString& Msgid,
                                  const QString& Starttime, const QString& EndTime,
                                  const ArrayOfMsgContentData& arrContent, const QStringList& arrPhone,
                                  const QString& Area_c, const QString& Callingid, int PerTime,
                                  bool isRelisten, bool Ishotvoice, const QString& Hotphone,
                                  bool Isrecord) const
{
    return readSendResult(requiredResult(u"VoiceSend"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"Msgid"_s, Msgid);
        SoapWrite::string(w, u"Starttime"_s, Starttime);
        SoapWrite::string(w, u"EndTime"_s, EndTime);
        w.writeStartElement(u"arrContent"_s);
        for (const MsgContentData& item : arrContent) {
            w.writeStartElement(u"MsgContentData"_s);
            SoapWrite::integer(w, u"arrtype"_s, item.arrtype);
            SoapWrite::string(w, u"content"_s, item.content);
            w.writeEndElement();
        }
        w.writeEndElement();
        SoapWrite::stringArray(w, u"arrPhone"_s, arrPhone);
        SoapWrite::string(w, u"Area_c"_s, Area_c);
        SoapWrite::string(w, u"Callingid"_s, Callingid);
        SoapWrite::integer(w, u"PerTime"_s, PerTime);
        SoapWrite::boolean(w, u"isRelisten"_s, isRelisten);
        SoapWrite::boolean(w, u"Ishotvoice"_s, Ishotvoice);
        SoapWrite::string(w, u"Hotphone"_s, Hotphone);
        SoapWrite::boolean(w, u"Isrecord"_s, Isrecord);
    }));
}

ArrayOfReturnvalue TeleService::clientLogSearch(const QString& userAccount, const QString& Pwd,
                                                const QString& Msgid, const QString& Mobile,
                                                const QString& Starttime, const QString& Endtime,
                                                const QString& servicetype, int ischarge, int result) const
{
    const auto reply = m_client.call(u"clientLogSearch"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"Msgid"_s, Msgid);
        SoapWrite::string(w, u"Mobile"_s, Mobile);
        SoapWrite::string(w, u"Starttime"_s, Starttime);
        SoapWrite::string(w, u"Endtime"_s, Endtime);
        SoapWrite::string(w, u"servicetype"_s, servicetype);
        SoapWrite::integer(w, u"ischarge"_s, ischarge);
        SoapWrite::integer(w, u"result"_s, result);
    });
    return readArray<returnvalue>(reply, u"returnvalue"_s, [](const XmlNode& n) {
        return returnvalue{
                n.childText(u"MsgID"_s),     n.childText(u"Mobile"_s),  n.childText(u"CallingID"_s),
                n.childText(u"Starttime"_s), n.childInt(u"phonenum"_s), n.childInt(u"Digits"_s),
                n.childInt(u"error"_s),      n.childText(u"Result"_s),  n.childText(u"Charge"_s)};
    });
}

ArrayOfUser_Record_Data TeleService::getRecordMsg(const QString& userAccount, const QString& Pwd,
                                                  const QString& StartTime, const QString& EndTime) const
{
    const auto reply = m_client.call(u"getRecordMsg"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"StartTime"_s, StartTime);
        SoapWrite::string(w, u"EndTime"_s, EndTime);
    });
    return readArray<User_Record_Data>(reply, u"User_Record_Data"_s, [](const XmlNode& n) {
        return User_Record_Data{n.childText(u"TeleNo"_s), n.childText(u"Starttime"_s),
                                n.childText(u"Filename"_s)};
    });
}

ArrayOfMsgidSearch TeleService::clientMsgidSearch(const QString& userAccount, const QString& Pwd,
                                                  const QString& Msgid) const
{
    const auto reply = m_client.call(u"clientMsgidSearch"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"Msgid"_s, Msgid);
    });
    return readArray<MsgidSearch>(reply, u"MsgidSearch"_s, [](const XmlNode& n) {
        return MsgidSearch{n.childText(u"Mobile"_s), n.childText(u"Starttime"_s), n.childInt(u"phonenum"_s),
                           n.childInt(u"Result"_s)};
    });
}

ClientBalance TeleService::getUserAccountBalance(const QString& userAccount, const QString& Pwd) const
{
    const XmlNode n = requiredResult(u"getUserAccountBalance"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
    });
    return {n.childText(u"feecode"_s), n.childInt(u"returnvalue"_s)};
}

QString TeleService::UserModiPwd(const QString& userAccount, const QString& OrgPwd,
                                 const QString& DstPwd) const
{
    const auto reply = m_client.call(u"UserModiPwd"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"OrgPwd"_s, OrgPwd);
        SoapWrite::string(w, u"DstPwd"_s, DstPwd);
    });
    return reply ? reply->text : QString();
}

QString TeleService::UploadFile(const QString& userAccount, const QString& Pwd, const QByteArray& fs,
                                const QString& ext, int service_type) const
{
    const auto reply = m_client.call(u"UploadFile"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::bytes(w, u"fs"_s, fs);
        SoapWrite::string(w, u"ext"_s, ext);
        SoapWrite::integer(w, u"service_type"_s, service_type);
    });
    return reply ? reply->text : QString();
}

CallResult TeleService::CallTelephone(const QString& calledid, const QString& callerid, const QString& Circle,
                                      const QString& Pwd) const
{
    const XmlNode n = requiredResult(u"CallTelephone"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"calledid"_s, calledid);
        SoapWrite::string(w, u"callerid"_s, callerid);
        SoapWrite::string(w, u"Circle"_s, Circle);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
    });
    return {n.childInt(u"Result"_s), n.childText(u"CallTaskID"_s)};
}

ConfResult TeleService::AddConfMeeting(const QString& userAccount, const QString& Pwd,
                                       const QString& callerid, const QStringList& arrPhone) const
{
    const XmlNode n = requiredResult(u"AddConfMeeting"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"callerid"_s, callerid);
        SoapWrite::stringArray(w, u"arrPhone"_s, arrPhone);
    });
    return {n.childInt(u"Result"_s), n.childText(u"ConfTaskID"_s)};
}

int TeleService::SMSreceive(const QString& mobile, const QString& message_, const QString& gw,
                            const QString& spnumber) const
{
    const XmlNode n = requiredResult(u"SMSreceive"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"mobile"_s, mobile);
        SoapWrite::string(w, u"message"_s, message_);
        SoapWrite::string(w, u"gw"_s, gw);
        SoapWrite::string(w, u"spnumber"_s, spnumber);
    });
    return SoapNumbers::toInt(n.text, u"SMSreceiveResult"_s);
}

ArrayOfReturnFeeRecord TeleService::clientFeeRecordSearch(const QString& userAccount, const QString& Pwd,
                                                          const QString& Starttime, const QString& Endtime,
                                                          const QString& Msg_FlagID) const
{
    const auto reply = m_client.call(u"clientFeeRecordSearch"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"userAccount"_s, userAccount);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"Starttime"_s, Starttime);
        SoapWrite::string(w, u"Endtime"_s, Endtime);
        SoapWrite::string(w, u"Msg_FlagID"_s, Msg_FlagID);
    });
    return readArray<returnFeeRecord>(reply, u"returnFeeRecord"_s, [](const XmlNode& n) {
        return returnFeeRecord{n.childText(u"CallerID"_s), n.childText(u"CalledID"_s),
                               n.childText(u"RecTime"_s),  n.childInt(u"HoldTime"_s),
                               n.childInt(u"FeeCode"_s),   n.childInt(u"fl"_s),
                               n.childInt(u"Flag_ID"_s),   n.childInt(u"Result"_s)};
    });
}

ArrayOfCallStateResult TeleService::CallPhoneStateSearch(const QString& Circle, const QString& Pwd,
                                                         const QString& CallTaskID) const
{
    const auto reply = m_client.call(u"CallPhoneStateSearch"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"Circle"_s, Circle);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"CallTaskID"_s, CallTaskID);
    });
    return readArray<CallStateResult>(reply, u"CallStateResult"_s, [](const XmlNode& n) {
        return CallStateResult{n.childText(u"CallPhone"_s), n.childText(u"CallTime"_s),
                               n.childInt(u"Result"_s)};
    });
}

ArrayOfConfStateResult TeleService::ConfStateSearch(const QString& Circle, const QString& Pwd,
                                                    const QString& ConfTaskID) const
{
    const auto reply = m_client.call(u"ConfStateSearch"_s, [&](QXmlStreamWriter& w) {
        SoapWrite::string(w, u"Circle"_s, Circle);
        SoapWrite::string(w, u"Pwd"_s, Pwd);
        SoapWrite::string(w, u"ConfTaskID"_s, ConfTaskID);
    });
    return readArray<ConfStateResult>(reply, u"ConfStateResult"_s, [](const XmlNode& n) {
        return ConfStateResult{n.childText(u"CallPhone"_s), n.childText(u"CallTime"_s),
                               n.childInt(u"Result"_s)};
    });
}
