#include "SimulatorContract.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace SimulatorContract {

namespace {

const QString S = u"string"_s;
const QString I = u"int"_s;
const QString B = u"boolean"_s;

ComplexType array(const QString& name, const QString& item)
{
    return {name, {{item, item == S ? S : item}}, true};
}

QList<ComplexType> teleTypes()
{
    return {
            array(u"ArrayOfString"_s, S),
            {u"MsgContentData"_s, {{u"arrtype"_s, I}, {u"content"_s, S}}},
            array(u"ArrayOfMsgContentData"_s, u"MsgContentData"_s),
            {u"SendResult"_s, {{u"Result"_s, I}, {u"SysMsgID"_s, S}}},
            {u"returnvalue"_s,
             {{u"MsgID"_s, S},
              {u"Mobile"_s, S},
              {u"CallingID"_s, S},
              {u"Starttime"_s, S},
              {u"phonenum"_s, I},
              {u"Digits"_s, I},
              {u"error"_s, I},
              {u"Result"_s, S},
              {u"Charge"_s, S}}},
            array(u"ArrayOfReturnvalue"_s, u"returnvalue"_s),
            {u"User_Record_Data"_s, {{u"TeleNo"_s, S}, {u"Starttime"_s, S}, {u"Filename"_s, S}}},
            array(u"ArrayOfUser_Record_Data"_s, u"User_Record_Data"_s),
            {u"MsgidSearch"_s, {{u"Mobile"_s, S}, {u"Starttime"_s, S}, {u"phonenum"_s, I}, {u"Result"_s, I}}},
            array(u"ArrayOfMsgidSearch"_s, u"MsgidSearch"_s),
            {u"ClientBalance"_s, {{u"feecode"_s, S}, {u"returnvalue"_s, I}}},
            {u"CallResult"_s, {{u"Result"_s, I}, {u"CallTaskID"_s, S}}},
            {u"ConfResult"_s, {{u"Result"_s, I}, {u"ConfTaskID"_s, S}}},
            {u"returnFeeRecord"_s,
             {{u"CallerID"_s, S},
              {u"CalledID"_s, S},
              {u"RecTime"_s, S},
              {u"HoldTime"_s, I},
              {u"FeeCode"_s, I},
              {u"fl"_s, I},
              {u"Flag_ID"_s, I},
              {u"Result"_s, I}}},
            array(u"ArrayOfReturnFeeRecord"_s, u"returnFeeRecord"_s),
            {u"CallStateResult"_s, {{u"CallPhone"_s, S}, {u"CallTime"_s, S}, {u"Result"_s, I}}},
            array(u"ArrayOfCallStateResult"_s, u"CallStateResult"_s),
            {u"ConfStateResult"_s, {{u"CallPhone"_s, S}, {u"CallTime"_s, S}, {u"Result"_s, I}}},
            array(u"ArrayOfConfStateResult"_s, u"ConfStateResult"_s),
    };
}

QString xsdType(const QString& type)
{
    return (isScalar(type) ? u"s:"_s : u"tns:"_s) + type;
}

// ASMX marks value types as required and everything else as optional.
void writeElementDecl(QXmlStreamWriter& w, const Field& f, bool unbounded)
{
    const bool valueType = f.type == I || f.type == B;
    w.writeEmptyElement(u"s:element"_s);
    w.writeAttribute(u"minOccurs"_s, valueType ? u"1"_s : u"0"_s);
    w.writeAttribute(u"maxOccurs"_s, unbounded ? u"unbounded"_s : u"1"_s);
    w.writeAttribute(u"name"_s, f.name);
    if (unbounded && f.type == S)
        w.writeAttribute(u"nillable"_s, u"true"_s);
    w.writeAttribute(u"type"_s, xsdType(f.type));
}

void writeSequence(QXmlStreamWriter& w, const QList<Field>& fields, bool unbounded)
{
    w.writeStartElement(u"s:sequence"_s);
    for (const Field& f : fields)
        writeElementDecl(w, f, unbounded);
    w.writeEndElement();
}

void writeWrapper(QXmlStreamWriter& w, const QString& name, const QList<Field>& fields)
{
    w.writeStartElement(u"s:element"_s);
    w.writeAttribute(u"name"_s, name);
    w.writeStartElement(u"s:complexType"_s);
    writeSequence(w, fields, false);
    w.writeEndElement();
    w.writeEndElement();
}

} // namespace

const Service& smsService()
{
    static const Service service{
            u"SmsService"_s,
            u"SmsServiceSoap"_s,
            u"sms"_s,
            {
                    {u"SmsSend"_s,
                     {{u"UserName"_s, S},
                      {u"Pwd"_s, S},
                      {u"Starttime"_s, S},
                      {u"SmsContent"_s, S},
                      {u"ToPhoneList"_s, u"ArrayOfString"_s}},
                     I},
                    {u"GetBalance"_s, {{u"UserName"_s, S}, {u"Pwd"_s, S}}, I},
                    {u"ChangePassword"_s, {{u"UserName"_s, S}, {u"oldPwd"_s, S}, {u"newPwd"_s, S}}, I},
                    {u"GetRecvSMS"_s, {{u"UserName"_s, S}, {u"Pwd"_s, S}}, u"ArrayOfStRecvSms"_s},
            },
            {
                    array(u"ArrayOfString"_s, S),
                    {u"stRecvSms"_s, {{u"fromtel"_s, S}, {u"smsmsg"_s, S}, {u"recvtime"_s, S}}},
                    array(u"ArrayOfStRecvSms"_s, u"stRecvSms"_s),
            },
    };
    return service;
}

const Service& teleService()
{
    const QString A = u"ArrayOfString"_s;
    static const Service service{
            u"TeleService"_s,
            u"TeleServiceSoap"_s,
            u"tele"_s,
            {
                    {u"FaxSend"_s,
                     {{u"userAccount"_s, S},
                      {u"Pwd"_s, S},
                      {u"msgid"_s, S},
                      {u"Starttime"_s, S},
                      {u"EndTime"_s, S},
                      {u"arrContent"_s, A},
                      {u"arrPhone"_s, A},
                      {u"Area_c"_s, S},
                      {u"hfrom"_s, S},
                      {u"hto"_s, S},
                      {u"hsubject"_s, S},
                      {u"phonenum"_s, I},
                      {u"perTime"_s, I},
                      {u"Callingid"_s, S}},
                     u"SendResult"_s},
                    {u"SmsSend"_s,
                     {{u"userAccount"_s, S},
                      {u"Pwd"_s, S},
                      {u"Starttime"_s, S},
                      {u"EndTime"_s, S},
                      {u"arrContent"_s, S},
                      {u"arrPhone"_s, A},
                      {u"Hfrom"_s, A},
                      {u"msgid"_s, S}},
                     u"SendResult"_s},
                    {u"VoiceSend"_s,
                     {{u"userAccount"_s, S},
                      {u"Pwd"_s, S},
                      {u"Msgid"_s, S},
                      {u"Starttime"_s, S},
                      {u"EndTime"_s, S},
                      {u"arrContent"_s, u"ArrayOfMsgContentData"_s},
                      {u"arrPhone"_s, A},
                      {u"Area_c"_s, S},
                      {u"Callingid"_s, S},
                      {u"PerTime"_s, I},
                      {u"isRelisten"_s, B},
                      {u"Ishotvoice"_s, B},
                      {u"Hotphone"_s, S},
                      {u"Isrecord"_s, B}},
                     u"SendResult"_s},
                    {u"clientLogSearch"_s,
                     {{u"userAccount"_s, S},
                      {u"Pwd"_s, S},
                      {u"Msgid"_s, S},
                      {u"Mobile"_s, S},
                      {u"Starttime"_s, S},
                      {u"Endtime"_s, S},
                      {u"servicetype"_s, S},
                      {u"ischarge"_s, I},
                      {u"result"_s, I}},
                     u"ArrayOfReturnvalue"_s},
                    {u"getRecordMsg"_s,
                     {{u"userAccount"_s, S}, {u"Pwd"_s, S}, {u"StartTime"_s, S}, {u"EndTime"_s, S}},
                     u"ArrayOfUser_Record_Data"_s},
                    {u"clientMsgidSearch"_s,
                     {{u"userAccount"_s, S}, {u"Pwd"_s, S}, {u"Msgid"_s, S}},
                     u"ArrayOfMsgidSearch"_s},
                    {u"getUserAccountBalance"_s, {{u"userAccount"_s, S}, {u"Pwd"_s, S}}, u"ClientBalance"_s},
                    {u"UserModiPwd"_s, {{u"userAccount"_s, S}, {u"OrgPwd"_s, S}, {u"DstPwd"_s, S}}, S},
                    {u"UploadFile"_s,
                     {{u"userAccount"_s, S},
                      {u"Pwd"_s, S},
                      {u"fs"_s, u"base64Binary"_s},
                      {u"ext"_s, S},
                      {u"service_type"_s, I}},
                     S},
                    {u"CallTelephone"_s,
                     {{u"calledid"_s, S}, {u"callerid"_s, S}, {u"Circle"_s, S}, {u"Pwd"_s, S}},
                     u"CallResult"_s},
                    {u"AddConfMeeting"_s,
                     {{u"userAccount"_s, S}, {u"Pwd"_s, S}, {u"callerid"_s, S}, {u"arrPhone"_s, A}},
                     u"ConfResult"_s},
                    {u"SMSreceive"_s,
                     {{u"mobile"_s, S}, {u"message"_s, S}, {u"gw"_s, S}, {u"spnumber"_s, S}},
                     I},
                    {u"clientFeeRecordSearch"_s,
                     {{u"userAccount"_s, S},
                      {u"Pwd"_s, S},
                      {u"Starttime"_s, S},
                      {u"Endtime"_s, S},
                      {u"Msg_FlagID"_s, S}},
                     u"ArrayOfReturnFeeRecord"_s},
                    {u"CallPhoneStateSearch"_s,
                     {{u"Circle"_s, S}, {u"Pwd"_s, S}, {u"CallTaskID"_s, S}},
                     u"ArrayOfCallStateResult"_s},
                    {u"ConfStateSearch"_s,
                     {{u"Circle"_s, S}, {u"Pwd"_s, S}, {u"ConfTaskID"_s, S}},
                     u"ArrayOfConfStateResult"_s},
            },
            teleTypes(),
    };
    return service;
}

const Operation* findOperation(const Service& service, const QString& name)
{
    for (const Operation& op : service.operations)
        if (op.name == name)
            return &op;
    return nullptr;
}

const ComplexType* findType(const Service& service, const QString& name)
{
    for (const ComplexType& t : service.types)
        if (t.name == name)
            return &t;
    return nullptr;
}

bool isScalar(const QString& type)
{
    return type == S || type == I || type == B || type == u"base64Binary"_s;
}

QByteArray wsdl(const Service& service, const QString& location)
{
    const QString tns = u"http://tempuri.org/"_s;
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(u"wsdl:definitions"_s);
    w.writeAttribute(u"xmlns:soap"_s, u"http://schemas.xmlsoap.org/wsdl/soap/"_s);
    w.writeAttribute(u"xmlns:s"_s, u"http://www.w3.org/2001/XMLSchema"_s);
    w.writeAttribute(u"xmlns:tns"_s, tns);
    w.writeAttribute(u"xmlns:wsdl"_s, u"http://schemas.xmlsoap.org/wsdl/"_s);
    w.writeAttribute(u"targetNamespace"_s, tns);

    w.writeStartElement(u"wsdl:types"_s);
    w.writeStartElement(u"s:schema"_s);
    w.writeAttribute(u"elementFormDefault"_s, u"qualified"_s);
    w.writeAttribute(u"targetNamespace"_s, tns);
    for (const Operation& op : service.operations) {
        writeWrapper(w, op.name, op.parameters);
        writeWrapper(w, op.name + u"Response"_s, {{op.name + u"Result"_s, op.resultType}});
    }
    for (const ComplexType& t : service.types) {
        w.writeStartElement(u"s:complexType"_s);
        w.writeAttribute(u"name"_s, t.name);
        writeSequence(w, t.fields, t.isArray);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();

    for (const Operation& op : service.operations) {
        for (const auto& [suffix, element] :
             {std::pair{u"SoapIn"_s, op.name}, {u"SoapOut"_s, op.name + u"Response"_s}}) {
            w.writeStartElement(u"wsdl:message"_s);
            w.writeAttribute(u"name"_s, op.name + suffix);
            w.writeEmptyElement(u"wsdl:part"_s);
            w.writeAttribute(u"name"_s, u"parameters"_s);
            w.writeAttribute(u"element"_s, u"tns:"_s + element);
            w.writeEndElement();
        }
    }

    w.writeStartElement(u"wsdl:portType"_s);
    w.writeAttribute(u"name"_s, service.port);
    for (const Operation& op : service.operations) {
        w.writeStartElement(u"wsdl:operation"_s);
        w.writeAttribute(u"name"_s, op.name);
        w.writeEmptyElement(u"wsdl:input"_s);
        w.writeAttribute(u"message"_s, u"tns:"_s + op.name + u"SoapIn"_s);
        w.writeEmptyElement(u"wsdl:output"_s);
        w.writeAttribute(u"message"_s, u"tns:"_s + op.name + u"SoapOut"_s);
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(u"wsdl:binding"_s);
    w.writeAttribute(u"name"_s, service.port);
    w.writeAttribute(u"type"_s, u"tns:"_s + service.port);
    w.writeEmptyElement(u"soap:binding"_s);
    w.writeAttribute(u"transport"_s, u"http://schemas.xmlsoap.org/soap/http"_s);
    for (const Operation& op : service.operations) {
        w.writeStartElement(u"wsdl:operation"_s);
        w.writeAttribute(u"name"_s, op.name);
        w.writeEmptyElement(u"soap:operation"_s);
        w.writeAttribute(u"soapAction"_s, tns + op.name);
        w.writeAttribute(u"style"_s, u"document"_s);
        for (const QString& dir : {u"wsdl:input"_s, u"wsdl:output"_s}) {
            w.writeStartElement(dir);
            w.writeEmptyElement(u"soap:body"_s);
            w.writeAttribute(u"use"_s, u"literal"_s);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(u"wsdl:service"_s);
    w.writeAttribute(u"name"_s, service.name);
    w.writeStartElement(u"wsdl:port"_s);
    w.writeAttribute(u"name"_s, service.port);
    w.writeAttribute(u"binding"_s, u"tns:"_s + service.port);
    w.writeEmptyElement(u"soap:address"_s);
    w.writeAttribute(u"location"_s, location);
    w.writeEndElement();
    w.writeEndElement();

    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

} // namespace SimulatorContract
