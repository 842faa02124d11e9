/*
 * Declares the gateway 2 proxy as a SoapProxy that supplies its own service() for the client
 * set-up. Callers normally obtain it through SoapProxy::create and then call any operation; each
 * const method builds the request, blocks on the shared client and returns a typed record, list,
 * string or int. Parameter names follow the wire element names, so their spelling and case are
 * kept as they stand. Apart from SMSreceive's direct integer call, every operation goes through
 * the private helpers record, array and text.
 */
#pragma once

#include "SoapProxy.h"
#include "TeleServiceTypes.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

// The tele-service gateway (gateway 2): fax, call-back calls, conferences, billing,
// balance and password. Every call blocks until the reply is read and throws SoapError
// on failure; a refused request comes back as its result code.
class TeleService : public SoapProxy<TeleService>
{
public:
    // Static because SoapProxy's constructor needs it before a TeleService exists.
    static SoapClient::Service service();

    // An empty transport is passed on to SoapClient as it is; building the proxy sends nothing.
    TeleService(bool useWsdl, const QString& address, std::shared_ptr<HttpTransport> transport = {});

    // A refused fax comes back as SendResult::Result, not as a SoapError.
    SendResult FaxSend(const QString& userAccount, const QString& Pwd, const QString& msgid,
                       const QString& Starttime, const QString& EndTime, const QStringList& arrContent,
                       const QStringList& arrPhone, const QString& Area_c, const QString& hfrom,
                       const QString& hto, const QString& hsubject, int phonenum, int perTime,
                       const QString& Callingid) const;
    SendResult SmsSend(const QString& userAccount, const QString& Pwd, const QString& Starttime,
                       const QString& EndTime, const QString& arrContent, const QStringList& arrPhone,
                       const QStringList& Hfrom, const QString& msgid) const;
    SendResult VoiceSend(const QString& userAccount, const QString& Pwd, const QString& Msgid,
                         const QString& Starttime, const QString& EndTime,
                         const ArrayOfMsgContentData& arrContent, const QStringList& arrPhone,
                         const QString& Area_c, const QString& Callingid, int PerTime, bool isRelisten,
                         bool Ishotvoice, const QString& Hotphone, bool Isrecord) const;
    // Throws OverLimit when the reply holds more than 10000 items, and BadNumber when an int field
    // is not a number.
    ArrayOfReturnvalue clientLogSearch(const QString& userAccount, const QString& Pwd, const QString& Msgid,
                                       const QString& Mobile, const QString& Starttime,
                                       const QString& Endtime, const QString& servicetype, int ischarge,
                                       int result) const;
    ArrayOfUser_Record_Data getRecordMsg(const QString& userAccount, const QString& Pwd,
                                         const QString& StartTime, const QString& EndTime) const;
    ArrayOfMsgidSearch clientMsgidSearch(const QString& userAccount, const QString& Pwd,
                                         const QString& Msgid) const;
    ClientBalance getUserAccountBalance(const QString& userAccount, const QString& Pwd) const;
    // A decimal result code as text: "0" changed, 501 old password wrong, 502 new one
    // not acceptable. SoapNumbers::toInt reads it.
    QString UserModiPwd(const QString& userAccount, const QString& OrgPwd, const QString& DstPwd) const;
    // The service's reference to the stored file, or "文件格式不对" (refusedFileType()).
    QString UploadFile(const QString& userAccount, const QString& Pwd, const QByteArray& fs,
                       const QString& ext, int service_type) const;
    CallResult CallTelephone(const QString& calledid, const QString& callerid, const QString& Circle,
                             const QString& Pwd) const;
    ConfResult AddConfMeeting(const QString& userAccount, const QString& Pwd, const QString& callerid,
                              const QStringList& arrPhone) const;
    // message_ travels as the element "message".
    int SMSreceive(const QString& mobile, const QString& message_, const QString& gw,
                   const QString& spnumber) const;
    ArrayOfReturnFeeRecord clientFeeRecordSearch(const QString& userAccount, const QString& Pwd,
                                                 const QString& Starttime, const QString& Endtime,
                                                 const QString& Msg_FlagID) const;
    ArrayOfCallStateResult CallPhoneStateSearch(const QString& Circle, const QString& Pwd,
                                                const QString& CallTaskID) const;
    ArrayOfConfStateResult ConfStateSearch(const QString& Circle, const QString& Pwd,
                                           const QString& ConfTaskID) const;

    // Callers compare UploadFile's text with this before treating it as a file reference.
    static QString refusedFileType() { return QStringLiteral("文件格式不对"); }

private:
    // Defined only in the source file, since only these operations instantiate it.
    template <typename T>
    T record(const QString& operation, SoapParams params) const;
    template <typename T>
    QList<T> array(const QString& operation, SoapParams params) const;
    // A string result; a missing one reads as empty.
    QString text(const QString& operation, SoapParams params) const;
};
