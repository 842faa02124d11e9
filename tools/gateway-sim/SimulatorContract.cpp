/*
 * Holds the two gateways' contracts as static tables and renders them as WSDL 1.1. Each service
 * lists its operations (name, parameter fields in wire order, result type) and the record and
 * array types they use. The tables are built once, on the first call to smsService() or
 * teleService(). The anonymous-namespace helpers shorten the field lists and write the schema
 * pieces. wsdl() walks one Service in a fixed order: schema wrappers and types, messages, port
 * type, binding, service. Each section refers to the names the earlier ones declared.
 */
#include "SimulatorContract.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace SimulatorContract {

namespace {

// Short names for the scalar type strings. The tables use them, and writeElementDecl and isScalar
// compare against them.
const QString S = u"string"_s;
const QString I = u"int"_s;
const QString B = u"boolean"_s;

// Builds an array type whose single item element is named after its item type, with isArray set.
// For example, array("ArrayOfString", "string") yields one element "string" of type string, which
// writeSequence then marks unbounded.
ComplexType array(const QString& name, const QString& item)
{
    return {name, {{item, item == S ? S : item}}, true};
}

// Fields that are all strings, in order.
QList<Field> strings(std::initializer_list<QString> names)
{
    QList<Field> fields;
    for (const QString& name : names)
        fields.append({name, S});
    return fields;
}

// The account pair that leads most parameter lists: the name (under the parameter name
// the operation uses) and the password digest.
QList<Field> account(const QString& user, const QList<Field>& rest = {})
{
    // The pair comes first and keeps whatever types the rest fields have. account("UserName",
    // strings({"Starttime"})) gives UserName, Pwd, Starttime, all strings.
    return QList<Field>{{user, S}, {u"Pwd"_s, S}} + rest;
}

QList<ComplexType> teleTypes()
{
    // CallStateResult and ConfStateResult share this field list: CallPhone and CallTime as
    // strings, then Result as int.
    const QList<Field> callState = strings({u"CallPhone"_s, u"CallTime"_s}) + QList<Field>{{u"Result"_s, I}};
    return {
            array(u"ArrayOfString"_s, S),
            {u"MsgContentData"_s, {{u"arrtype"_s, I}, {u"content"_s, S}}},
            array(u"ArrayOfMsgContentData"_s, u"MsgContentData"_s),
            {u"SendResult"_s, {{u"Result"_s, I}, {u"SysMsgID"_s, S}}},
            {u"returnvalue"_s, strings({u"MsgID"_s, u"Mobile"_s, u"CallingID"_s, u"Starttime"_s})
                                       + QList<Field>{{u"phonenum"_s, I}, {u"Digits"_s, I}, {u"error"_s, I}}
                                       + strings({u"Result"_s, u"Charge"_s})},
            array(u"ArrayOfReturnvalue"_s, u"returnvalue"_s),
            {u"User_Record_Data"_s, strings({u"TeleNo"_s, u"Starttime"_s, u"Filename"_s})},
            array(u"ArrayOfUser_Record_Data"_s, u"User_Record_Data"_s),
            {u"MsgidSearch"_s,
             strings({u"Mobile"_s, u"Starttime"_s}) + QList<Field>{{u"phonenum"_s, I}, {u"Result"_s, I}}},
            array(u"ArrayOfMsgidSearch"_s, u"MsgidSearch"_s),
            {u"ClientBalance"_s, {{u"feecode"_s, S}, {u"returnvalue"_s, I}}},
            {u"CallResult"_s, {{u"Result"_s, I}, {u"CallTaskID"_s, S}}},
            {u"ConfResult"_s, {{u"Result"_s, I}, {u"ConfTaskID"_s, S}}},
            {u"returnFeeRecord"_s, strings({u"CallerID"_s, u"CalledID"_s, u"RecTime"_s})
                                           + QList<Field>{{u"HoldTime"_s, I},
                                                          {u"FeeCode"_s, I},
                                                          {u"fl"_s, I},
                                                          {u"Flag_ID"_s, I},
                                                          {u"Result"_s, I}}},
            array(u"ArrayOfReturnFeeRecord"_s, u"returnFeeRecord"_s),
            {u"CallStateResult"_s, callState},
            array(u"ArrayOfCallStateResult"_s, u"CallStateResult"_s),
            {u"ConfStateResult"_s, callState},
            array(u"ArrayOfConfStateResult"_s, u"ConfStateResult"_s),
    };
}

QString xsdType(const QString& type)
{
    // Scalars take the XML Schema prefix and all other types the service namespace prefix. "int"
    // becomes "s:int", "base64Binary" becomes "s:base64Binary", and "ClientBalance" becomes
    // "tns:ClientBalance".
    return (isScalar(type) ? u"s:"_s : u"tns:"_s) + type;
}

// ASMX marks value types as required and everything else as optional.
void writeElementDecl(QXmlStreamWriter& w, const Field& f, bool unbounded)
{
    // Only int and boolean count as value types here. string and base64Binary fields get minOccurs
    // 0. The field {"phonenum", int} of a record therefore comes out with minOccurs 1 and
    // maxOccurs 1.
    const bool valueType = f.type == I || f.type == B;
    w.writeEmptyElement(u"s:element"_s);
    w.writeAttribute(u"minOccurs"_s, valueType ? u"1"_s : u"0"_s);
    w.writeAttribute(u"maxOccurs"_s, unbounded ? u"unbounded"_s : u"1"_s);
    w.writeAttribute(u"name"_s, f.name);
    // nillable is written only for string items of an array, such as the item of ArrayOfString.
    // Record-typed array items and record fields never get it.
    if (unbounded && f.type == S)
        w.writeAttribute(u"nillable"_s, u"true"_s);
    w.writeAttribute(u"type"_s, xsdType(f.type));
}

// The unbounded flag applies to every field in the sequence. Only array types pass true, and they
// carry a single field.
void writeSequence(QXmlStreamWriter& w, const QList<Field>& fields, bool unbounded)
{
    w.writeStartElement(u"s:sequence"_s);
    for (const Field& f : fields)
        writeElementDecl(w, f, unbounded);
    w.writeEndElement();
}

// Writes a named top-level element with an anonymous complex type. This is the document/literal
// wrapper that carries a request's parameters or a response's result.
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

// The function-local static is built on the first call, and every later call returns the same
// object. ChangePassword lists the name followed by oldPwd and newPwd, without the Pwd field that
// account() would add.
const Service& smsService()
{
    const QString user = u"UserName"_s;
    static const Service service{
            u"SmsService"_s,
            u"SmsServiceSoap"_s,
            u"sms"_s,
            {
                    {u"SmsSend"_s,
                     account(user, strings({u"Starttime"_s, u"SmsContent"_s})
                                           + QList<Field>{{u"ToPhoneList"_s, u"ArrayOfString"_s}}),
                     I},
                    {u"GetBalance"_s, account(user), I},
                    {u"ChangePassword"_s, strings({user, u"oldPwd"_s, u"newPwd"_s}), I},
                    {u"GetRecvSMS"_s, account(user), u"ArrayOfStRecvSms"_s},
            },
            {
                    array(u"ArrayOfString"_s, S),
                    {u"stRecvSms"_s, strings({u"fromtel"_s, u"smsmsg"_s, u"recvtime"_s})},
                    array(u"ArrayOfStRecvSms"_s, u"stRecvSms"_s),
            },
    };
    return service;
}

// Most operations name the account userAccount, but the two state searches name it Circle.
// CallTelephone puts Circle and Pwd after the called and caller numbers. SMSreceive carries no
// account pair at all.
const Service& teleService()
{
    const QString A = u"ArrayOfString"_s;
    const QString user = u"userAccount"_s;
    const QString circle = u"Circle"_s;
    static const Service service{
            u"TeleService"_s,
            u"TeleServiceSoap"_s,
            u"tele"_s,
            {
                    {u"FaxSend"_s,
                     account(user, strings({u"msgid"_s, u"Starttime"_s, u"EndTime"_s})
                                           + QList<Field>{{u"arrContent"_s, A}, {u"arrPhone"_s, A}}
                                           + strings({u"Area_c"_s, u"hfrom"_s, u"hto"_s, u"hsubject"_s})
                                           + QList<Field>{{u"phonenum"_s, I},
                                                          {u"perTime"_s, I},
                                                          {u"Callingid"_s, S}}),
                     u"SendResult"_s},
                    {u"SmsSend"_s,
                     account(user,
                             strings({u"Starttime"_s, u"EndTime"_s, u"arrContent"_s})
                                     + QList<Field>{{u"arrPhone"_s, A}, {u"Hfrom"_s, A}, {u"msgid"_s, S}}),
                     u"SendResult"_s},
                    {u"VoiceSend"_s,
                     account(user, strings({u"Msgid"_s, u"Starttime"_s, u"EndTime"_s})
                                           + QList<Field>{{u"arrContent"_s, u"ArrayOfMsgContentData"_s},
                                                          {u"arrPhone"_s, A},
                                                          {u"Area_c"_s, S},
                                                          {u"Callingid"_s, S},
                                                          {u"PerTime"_s, I},
                                                          {u"isRelisten"_s, B},
                                                          {u"Ishotvoice"_s, B},
                                                          {u"Hotphone"_s, S},
                                                          {u"Isrecord"_s, B}}),
                     u"SendResult"_s},
                    {u"clientLogSearch"_s,
                     account(user, strings({u"Msgid"_s, u"Mobile"_s, u"Starttime"_s, u"Endtime"_s,
                                            u"servicetype"_s})
                                           + QList<Field>{{u"ischarge"_s, I}, {u"result"_s, I}}),
                     u"ArrayOfReturnvalue"_s},
                    {u"getRecordMsg"_s, account(user, strings({u"StartTime"_s, u"EndTime"_s})),
                     u"ArrayOfUser_Record_Data"_s},
                    {u"clientMsgidSearch"_s, account(user, strings({u"Msgid"_s})), u"ArrayOfMsgidSearch"_s},
                    {u"getUserAccountBalance"_s, account(user), u"ClientBalance"_s},
                    {u"UserModiPwd"_s, strings({user, u"OrgPwd"_s, u"DstPwd"_s}), S},
                    {u"UploadFile"_s,
                     account(user, {{u"fs"_s, u"base64Binary"_s}, {u"ext"_s, S}, {u"service_type"_s, I}}), S},
                    {u"CallTelephone"_s, strings({u"calledid"_s, u"callerid"_s, circle, u"Pwd"_s}),
                     u"CallResult"_s},
                    {u"AddConfMeeting"_s, account(user, {{u"callerid"_s, S}, {u"arrPhone"_s, A}}),
                     u"ConfResult"_s},
                    {u"SMSreceive"_s, strings({u"mobile"_s, u"message"_s, u"gw"_s, u"spnumber"_s}), I},
                    {u"clientFeeRecordSearch"_s,
                     account(user, strings({u"Starttime"_s, u"Endtime"_s, u"Msg_FlagID"_s})),
                     u"ArrayOfReturnFeeRecord"_s},
                    {u"CallPhoneStateSearch"_s, account(circle, strings({u"CallTaskID"_s})),
                     u"ArrayOfCallStateResult"_s},
                    {u"ConfStateSearch"_s, account(circle, strings({u"ConfTaskID"_s})),
                     u"ArrayOfConfStateResult"_s},
            },
            teleTypes(),
    };
    return service;
}

const Operation* findOperation(const Service& service, const QString& name)
{
    // Linear scan with an exact, case-sensitive comparison. The returned pointer points into the
    // service's own list; it is null for an unknown name.
    for (const Operation& op : service.operations)
        if (op.name == name)
            return &op;
    return nullptr;
}

const ComplexType* findType(const Service& service, const QString& name)
{
    // Same lookup as findOperation, over the service's types.
    for (const ComplexType& t : service.types)
        if (t.name == name)
            return &t;
    return nullptr;
}

bool isScalar(const QString& type)
{
    // base64Binary counts as scalar even though no type constant names it.
    return type == S || type == I || type == B || type == u"base64Binary"_s;
}

QByteArray wsdl(const Service& service, const QString& location)
{
    // Serves both as the target namespace and as the prefix of every soapAction, which is this
    // string followed by the operation name.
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
    // Each operation gets a request wrapper named after it and a response wrapper holding one
    // "<name>Result" field. GetBalance, for example, yields GetBalanceResponse containing
    // GetBalanceResult of type s:int with minOccurs 1.
    for (const Operation& op : service.operations) {
        writeWrapper(w, op.name, op.parameters);
        writeWrapper(w, op.name + u"Response"_s, {{op.name + u"Result"_s, op.resultType}});
    }
    // The named types follow all the wrappers, in list order. For array types, every field is
    // written unbounded.
    for (const ComplexType& t : service.types) {
        w.writeStartElement(u"s:complexType"_s);
        w.writeAttribute(u"name"_s, t.name);
        writeSequence(w, t.fields, t.isArray);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();

    // Each operation gets two messages, such as GetBalanceSoapIn pointing at tns:GetBalance and
    // GetBalanceSoapOut pointing at tns:GetBalanceResponse. The port type below refers to these
    // exact names, so the suffixes must stay in step.
    for (const Operation& op : service.operations) {
        for (const auto& [suffix, element] :
             {std::pair{u"SoapIn"_s, op.name}, {u"SoapOut"_s, op.name + u"Response"_s}}) {
            w.writeStartElement(u"wsdl:message"_s);
            w.writeAttribute(u"name"_s, op.name + suffix);
            w.writeEmptyElement(u"wsdl:part"_s);
            w.writeAttribute(u"name"_s, u"parameters"_s);
            w.writeAttribute(u"element"_s, u"tns:"_s + element);
            // Closes wsdl:message; the part was written as an empty element and is already closed.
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

    // The binding reuses the port type's name and points back to it through the tns prefix.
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
        // Input and output each get an identical literal soap:body.
        for (const QString& dir : {u"wsdl:input"_s, u"wsdl:output"_s}) {
            w.writeStartElement(dir);
            w.writeEmptyElement(u"soap:body"_s);
            w.writeAttribute(u"use"_s, u"literal"_s);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    // The endpoint address is whatever location the caller passes, so the published address
    // follows the caller's choice.
    w.writeStartElement(u"wsdl:service"_s);
    w.writeAttribute(u"name"_s, service.name);
    w.writeStartElement(u"wsdl:port"_s);
    w.writeAttribute(u"name"_s, service.port);
    w.writeAttribute(u"binding"_s, u"tns:"_s + service.port);
    w.writeEmptyElement(u"soap:address"_s);
    w.writeAttribute(u"location"_s, location);
    w.writeEndElement();
    w.writeEndElement();

    // Closes wsdl:definitions, the only element still open.
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

} // namespace SimulatorContract
