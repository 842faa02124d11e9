/*
 * Implements the gateway 2 proxy. Each operation packs its arguments into named SOAP parameters
 * and hands them to the shared SoapClient, then turns the reply into a typed result. Records are
 * read through the SoapRecord specialisations defined here, each listing element names against
 * members; array records also name their item element so readSoapArray can collect every item.
 * Three private helpers pick the reply shape: record for one structure, array for a list of items,
 * text for a bare string. SoapError from the client or from number parsing passes straight through
 * to the caller.
 */
#include "TeleService.h"

#include "NetDefaults.h"
#include "SoapRecord.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

// The record tables: field names and members in wire order.

template <>
struct SoapRecord<SendResult>
{
    // No element member: SendResult is only read whole through record(), never as an array item,
    // so readSoapArray's item name is not needed.
    static auto fields()
    {
        return std::tuple{soapField(u"Result", &SendResult::Result),
                          soapField(u"SysMsgID", &SendResult::SysMsgID)};
    }
};

template <>
struct SoapRecord<returnvalue>
{
    // The item tag that result->all looks up; each node it finds becomes one returnvalue.
    static constexpr QStringView element = u"returnvalue";
    static auto fields()
    {
        using R = returnvalue;
        // phonenum, Digits and error go through childInt and throw BadNumber on text that is not a
        // number, while Result and Charge stay text, so odd values there never stop the read.
        return std::tuple{soapField(u"MsgID", &R::MsgID),         soapField(u"Mobile", &R::Mobile),
                          soapField(u"CallingID", &R::CallingID), soapField(u"Starttime", &R::Starttime),
                          soapField(u"phonenum", &R::phonenum),   soapField(u"Digits", &R::Digits),
                          soapField(u"error", &R::error),         soapField(u"Result", &R::Result),
                          soapField(u"Charge", &R::Charge)};
    }
};

template <>
struct SoapRecord<User_Record_Data>
{
    static constexpr QStringView element = u"User_Record_Data";
    static auto fields()
    {
        using R = User_Record_Data;
        // Text fields only: a missing element reads as empty and nothing here can throw BadNumber.
        return std::tuple{soapField(u"TeleNo", &R::TeleNo), soapField(u"Starttime", &R::Starttime),
                          soapField(u"Filename", &R::Filename)};
    }
};

template <>
struct SoapRecord<MsgidSearch>
{
    static constexpr QStringView element = u"MsgidSearch";
    static auto fields()
    {
        using R = MsgidSearch;
        // Unlike returnvalue, Result is an int here, so a non-numeric Result fails the whole
        // search.
        return std::tuple{soapField(u"Mobile", &R::Mobile), soapField(u"Starttime", &R::Starttime),
                          soapField(u"phonenum", &R::phonenum), soapField(u"Result", &R::Result)};
    }
};

template <>
struct SoapRecord<ClientBalance>
{
    static auto fields()
    {
        // feecode stays text (hundredths of a yuan as digits) while returnvalue must parse as a
        // number.
        return std::tuple{soapField(u"feecode", &ClientBalance::feecode),
                          soapField(u"returnvalue", &ClientBalance::returnvalue)};
    }
};

template <>
struct SoapRecord<CallResult>
{
    static auto fields()
    {
        // Result is read as a number and the task id as text, as it arrives.
        return std::tuple{soapField(u"Result", &CallResult::Result),
                          soapField(u"CallTaskID", &CallResult::CallTaskID)};
    }
};

template <>
struct SoapRecord<ConfResult>
{
    static auto fields()
    {
        // Same shape as CallResult, with the conference task id in place of the call task id.
        return std::tuple{soapField(u"Result", &ConfResult::Result),
                          soapField(u"ConfTaskID", &ConfResult::ConfTaskID)};
    }
};

template <>
struct SoapRecord<returnFeeRecord>
{
    static constexpr QStringView element = u"returnFeeRecord";
    static auto fields()
    {
        using R = returnFeeRecord;
        // Five int fields; since readSoapArray reads every item before returning, one bad number
        // in any record throws and the caller gets no rows at all.
        return std::tuple{soapField(u"CallerID", &R::CallerID), soapField(u"CalledID", &R::CalledID),
                          soapField(u"RecTime", &R::RecTime),   soapField(u"HoldTime", &R::HoldTime),
                          soapField(u"FeeCode", &R::FeeCode),   soapField(u"fl", &R::fl),
                          soapField(u"Flag_ID", &R::Flag_ID),   soapField(u"Result", &R::Result)};
    }
};

template <>
struct SoapRecord<CallStateResult>
{
    static constexpr QStringView element = u"CallStateResult";
    static auto fields()
    {
        using R = CallStateResult;
        // The layout matches ConfStateResult, but each needs its own specialisation because the
        // item element name differs.
        return std::tuple{soapField(u"CallPhone", &R::CallPhone), soapField(u"CallTime", &R::CallTime),
                          soapField(u"Result", &R::Result)};
    }
};

template <>
struct SoapRecord<ConfStateResult>
{
    static constexpr QStringView element = u"ConfStateResult";
    static auto fields()
    {
        using R = ConfStateResult;
        return std::tuple{soapField(u"CallPhone", &R::CallPhone), soapField(u"CallTime", &R::CallTime),
                          soapField(u"Result", &R::Result)};
    }
};

// Gives the service name, port name and default path; SoapProxy's constructor calls it before the
// object exists, so it stays static and uses no members.
SoapClient::Service TeleService::service()
{
    return {u"TeleService"_s, u"TeleServiceSoap"_s, NetDefaults::teleServicePath()};
}

// Public so that make_shared in SoapProxy::create can reach it; the base constructor sets up
// m_client from service().
TeleService::TeleService(bool useWsdl, const QString& address, std::shared_ptr<HttpTransport> transport)
    : SoapProxy(useWsdl, address, std::move(transport))
{}

// Reads one record from the element callForResult returns, field by field in table order.
template <typename T>
T TeleService::record(const QString& operation, SoapParams params) const
{
    return readSoapRecord<T>(m_client.callForResult(operation, params));
}

// call() may yield no result element; readSoapArray then gives an empty list, and otherwise
// enforces the item limit before reading any item.
template <typename T>
QList<T> TeleService::array(const QString& operation, SoapParams params) const
{
    return readSoapArray<T>(m_client.call(operation, params));
}

// A missing result gives a null QString, which callers see as empty just like an empty element.
QString TeleService::text(const QString& operation, SoapParams params) const
{
    const std::optional<XmlNode> result = m_client.call(operation, params);
    return result ? result->text : QString();
}

// Each pair maps an element name to a value; the names must match the service exactly, including
// case such as Pwd and Callingid.
SendResult TeleService::FaxSend(const QString& userAccount, const QString& Pwd, const QString& msgid,
                                const QString& Starttime, const QString& EndTime,
                                const QStringList& arrContent, const QStringList& arrPhone,
                                const QString& Area_c, const QString& hfrom, const QString& hto,
                                const QString& hsubject, int phonenum, int perTime,
                                const QString& Callingid) const
{
    // arrContent and arrPhone go as string lists, phonenum and perTime as ints.
    return record<SendResult>(u"FaxSend"_s, {{u"userAccount"_s, userAccount},
                                             {u"Pwd"_s, Pwd},
                                             {u"msgid"_s, msgid},
                                             {u"Starttime"_s, Starttime},
                                             {u"EndTime"_s, EndTime},
                                             {u"arrContent"_s, arrContent},
                                             {u"arrPhone"_s, arrPhone},
                                             {u"Area_c"_s, Area_c},
                                             {u"hfrom"_s, hfrom},
                                             {u"hto"_s, hto},
                                             {u"hsubject"_s, hsubject},
                                             {u"phonenum"_s, phonenum},
                                             {u"perTime"_s, perTime},
                                             {u"Callingid"_s, Callingid}});
}

// Here arrContent is a single string, while arrPhone and Hfrom are lists.
SendResult TeleService::SmsSend(const QString& userAccount, const QString& Pwd, const QString& Starttime,
                                const QString& EndTime, const QString& arrContent,
                                const QStringList& arrPhone, const QStringList& Hfrom,
                                const QString& msgid) const
{
    return record<SendResult>(u"SmsSend"_s, {{u"userAccount"_s, userAccount},
                                             {u"Pwd"_s, Pwd},
                                             {u"Starttime"_s, Starttime},
                                             {u"EndTime"_s, EndTime},
                                             {u"arrContent"_s, arrContent},
                                             {u"arrPhone"_s, arrPhone},
                                             {u"Hfrom"_s, Hfrom},
                                             {u"msgid"_s, msgid}});
}

SendResult TeleService::VoiceSend(const QString& userAccount, const QString& Pwd, const QString& Msgid,
                                  const QString& Starttime, const QString& EndTime,
                                  const ArrayOfMsgContentData& arrContent, const QStringList& arrPhone,
                                  const QString& Area_c, const QString& Callingid, int PerTime,
                                  bool isRelisten, bool Ishotvoice, const QString& Hotphone,
                                  bool Isrecord) const
{
    // A hand-written array: the lambda captures arrContent by reference, which stays valid because
    // record() finishes the blocking call before VoiceSend returns.
    const SoapParam::ContentWriter contentItems = [&](QXmlStreamWriter& w) {
        for (const MsgContentData& item : arrContent) {
            // Each item becomes a MsgContentData element holding arrtype and content, so two items
            // give two MsgContentData elements under the parameter.
            w.writeStartElement(u"MsgContentData"_s);
            SoapParam(u"arrtype"_s, item.arrtype).write(w);
            SoapParam(u"content"_s, item.content).write(w);
            w.writeEndElement();
        }
    };
    // The bool flags go as SoapParam values like the others; their text form is left to SoapParam.
    return record<SendResult>(u"VoiceSend"_s, {{u"userAccount"_s, userAccount},
                                               {u"Pwd"_s, Pwd},
                                               {u"Msgid"_s, Msgid},
                                               {u"Starttime"_s, Starttime},
                                               {u"EndTime"_s, EndTime},
                                               {u"arrContent"_s, contentItems},
                                               {u"arrPhone"_s, arrPhone},
                                               {u"Area_c"_s, Area_c},
                                               {u"Callingid"_s, Callingid},
                                               {u"PerTime"_s, PerTime},
                                               {u"isRelisten"_s, isRelisten},
                                               {u"Ishotvoice"_s, Ishotvoice},
                                               {u"Hotphone"_s, Hotphone},
                                               {u"Isrecord"_s, Isrecord}});
}

// returnvalue sets no maxItems, so more than 10000 items (for example 10001) throw OverLimit
// instead of returning a partial list.
ArrayOfReturnvalue TeleService::clientLogSearch(const QString& userAccount, const QString& Pwd,
                                                const QString& Msgid, const QString& Mobile,
                                                const QString& Starttime, const QString& Endtime,
                                                const QString& servicetype, int ischarge, int result) const
{
    return array<returnvalue>(u"clientLogSearch"_s, {{u"userAccount"_s, userAccount},
                                                     {u"Pwd"_s, Pwd},
                                                     {u"Msgid"_s, Msgid},
                                                     {u"Mobile"_s, Mobile},
                                                     {u"Starttime"_s, Starttime},
                                                     {u"Endtime"_s, Endtime},
                                                     {u"servicetype"_s, servicetype},
                                                     {u"ischarge"_s, ischarge},
                                                     {u"result"_s, result}});
}

// This operation spells its parameters StartTime and EndTime, unlike the Starttime used elsewhere;
// the wire names must stay as written.
ArrayOfUser_Record_Data TeleService::getRecordMsg(const QString& userAccount, const QString& Pwd,
                                                  const QString& StartTime, const QString& EndTime) const
{
    return array<User_Record_Data>(u"getRecordMsg"_s, {{u"userAccount"_s, userAccount},
                                                       {u"Pwd"_s, Pwd},
                                                       {u"StartTime"_s, StartTime},
                                                       {u"EndTime"_s, EndTime}});
}

// Returns every MsgidSearch item the reply holds, or an empty list when the result is missing.
ArrayOfMsgidSearch TeleService::clientMsgidSearch(const QString& userAccount, const QString& Pwd,
                                                  const QString& Msgid) const
{
    return array<MsgidSearch>(u"clientMsgidSearch"_s,
                              {{u"userAccount"_s, userAccount}, {u"Pwd"_s, Pwd}, {u"Msgid"_s, Msgid}});
}

// A single record: a non-numeric returnvalue throws BadNumber, while feecode is passed on as text.
ClientBalance TeleService::getUserAccountBalance(const QString& userAccount, const QString& Pwd) const
{
    return record<ClientBalance>(u"getUserAccountBalance"_s,
                                 {{u"userAccount"_s, userAccount}, {u"Pwd"_s, Pwd}});
}

// Goes through text(), so a missing result reads as empty, which SoapNumbers::toInt then rejects
// as BadNumber.
QString TeleService::UserModiPwd(const QString& userAccount, const QString& OrgPwd,
                                 const QString& DstPwd) const
{
    return text(u"UserModiPwd"_s,
                {{u"userAccount"_s, userAccount}, {u"OrgPwd"_s, OrgPwd}, {u"DstPwd"_s, DstPwd}});
}

// The file bytes go as one QByteArray parameter; their encoding on the wire is left to SoapParam.
QString TeleService::UploadFile(const QString& userAccount, const QString& Pwd, const QByteArray& fs,
                                const QString& ext, int service_type) const
{
    return text(u"UploadFile"_s, {{u"userAccount"_s, userAccount},
                                  {u"Pwd"_s, Pwd},
                                  {u"fs"_s, fs},
                                  {u"ext"_s, ext},
                                  {u"service_type"_s, service_type}});
}

// Unlike most operations this one takes no userAccount; Circle and Pwd identify the caller.
CallResult TeleService::CallTelephone(const QString& calledid, const QString& callerid, const QString& Circle,
                                      const QString& Pwd) const
{
    return record<CallResult>(
            u"CallTelephone"_s,
            {{u"calledid"_s, calledid}, {u"callerid"_s, callerid}, {u"Circle"_s, Circle}, {u"Pwd"_s, Pwd}});
}

// Returns the ConfResult whose Result is 0 when accepted, with the conference task id as text.
ConfResult TeleService::AddConfMeeting(const QString& userAccount, const QString& Pwd,
                                       const QString& callerid, const QStringList& arrPhone) const
{
    return record<ConfResult>(u"AddConfMeeting"_s, {{u"userAccount"_s, userAccount},
                                                    {u"Pwd"_s, Pwd},
                                                    {u"callerid"_s, callerid},
                                                    {u"arrPhone"_s, arrPhone}});
}

// callForInt reads the result as an integer; only the C++ parameter is named message_, the element
// is "message".
int TeleService::SMSreceive(const QString& mobile, const QString& message_, const QString& gw,
                            const QString& spnumber) const
{
    return m_client.callForInt(
            u"SMSreceive"_s,
            {{u"mobile"_s, mobile}, {u"message"_s, message_}, {u"gw"_s, gw}, {u"spnumber"_s, spnumber}});
}

// Msg_FlagID is sent as text, although each returned record holds Flag_ID as an int.
ArrayOfReturnFeeRecord TeleService::clientFeeRecordSearch(const QString& userAccount, const QString& Pwd,
                                                          const QString& Starttime, const QString& Endtime,
                                                          const QString& Msg_FlagID) const
{
    return array<returnFeeRecord>(u"clientFeeRecordSearch"_s, {{u"userAccount"_s, userAccount},
                                                               {u"Pwd"_s, Pwd},
                                                               {u"Starttime"_s, Starttime},
                                                               {u"Endtime"_s, Endtime},
                                                               {u"Msg_FlagID"_s, Msg_FlagID}});
}

// Looks up call states by task id, a parameter of the same name as CallResult's CallTaskID field.
ArrayOfCallStateResult TeleService::CallPhoneStateSearch(const QString& Circle, const QString& Pwd,
                                                         const QString& CallTaskID) const
{
    return array<CallStateResult>(u"CallPhoneStateSearch"_s,
                                  {{u"Circle"_s, Circle}, {u"Pwd"_s, Pwd}, {u"CallTaskID"_s, CallTaskID}});
}

// Same pattern as CallPhoneStateSearch, keyed by the conference task id.
ArrayOfConfStateResult TeleService::ConfStateSearch(const QString& Circle, const QString& Pwd,
                                                    const QString& ConfTaskID) const
{
    return array<ConfStateResult>(u"ConfStateSearch"_s,
                                  {{u"Circle"_s, Circle}, {u"Pwd"_s, Pwd}, {u"ConfTaskID"_s, ConfTaskID}});
}
