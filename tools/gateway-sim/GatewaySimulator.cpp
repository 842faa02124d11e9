/*
 * Runs an HTTP server, optionally over TLS, that imitates two SOAP services for clients under
 * test: an SMS service and a telephony service. It also offers a JSON control interface under
 * /control/ for setting up and inspecting its state. handleRequest routes by path: /ping, control
 * requests, and service paths that map to a service key, which then take either GET ?WSDL or POST
 * operations. A POST is parsed against SimulatorContract into a parameter map and recorded. It is
 * then answered by an injected raw reply, a fault or a forced result, or passed through run() to a
 * handler that works on in-memory accounts, tasks and uploads. m_mutex guards all of this state:
 * handlers, takeFault, delayFor, stateLocked and requestsJson expect the caller to hold it, and
 * the delays and replies happen after it is released.
 */
#include "GatewaySimulator.h"

#include "SimulatorContract.h"
#include "net/PasswordDigest.h"
#include "net/SoapError.h"
#include "net/XmlNode.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;
using Contract = SimulatorContract::Service;

namespace {

// tns is used three ways: as the prefix a SOAPAction must carry, as the namespace a request's
// operation element must be in, and as the default namespace of every response element.
const QString tns = u"http://tempuri.org/"_s;
const QString soapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;

// Carries a SOAP fault code and text. It is thrown inside readValue and handleSoap, and caught
// once in handleSoap, which turns it into a fault reply.
struct SoapProblem
{
    QString code;
    QString text;
};

QString nowText()
{
    // Local time as fixed-width text with the largest unit first. Because of that, the string
    // comparisons of RecTime in teleFees follow time order for values written by this function.
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

bool isDigest(const QString& text)
{
    // Exactly 32 lower-case hexadecimal characters. The password-change handlers refuse upper-case
    // digests, even though authenticated() compares stored digests without regard to case.
    static const QRegularExpression hex(u"^[0-9a-f]{32}$"_s);
    return hex.match(text).hasMatch();
}

// Converts one request element into a QVariant according to its contract type. Strings give text,
// ints give int, booleans give bool, and base64Binary gives decoded bytes. Arrays give a
// QStringList for string items and a QVariantList otherwise, and records give a QVariantMap
// holding every declared field. A null node gives empty text, bytes or lists, but for int and
// boolean it throws, because there is no text to read. A type the contract does not know gives an
// invalid QVariant.
QVariant readValue(const Contract& service, const QString& type, const XmlNode* node)
{
    if (type == u"string"_s)
        return node ? node->text : QString();
    if (type == u"int"_s) {
        bool ok = false;
        // Surrounding whitespace is trimmed away. For example, " 12 " gives 12, while "1.5" or
        // empty text leaves ok false and throws.
        const int value = node ? node->text.trimmed().toInt(&ok) : 0;
        if (!ok)
            throw SoapProblem{
                    u"soap:Client"_s,
                    u"Server was unable to read request. Input string was not in a correct format."_s};
        return value;
    }
    if (type == u"boolean"_s) {
        const QString t = node ? node->text.trimmed() : QString();
        // Only four exact spellings pass after trimming. The comparison is case-sensitive, so
        // "True" is refused.
        if (t != u"true"_s && t != u"false"_s && t != u"1"_s && t != u"0"_s)
            throw SoapProblem{
                    u"soap:Client"_s,
                    u"Server was unable to read request. The string is not a valid Boolean value."_s};
        return t == u"true"_s || t == u"1"_s;
    }
    if (type == u"base64Binary"_s)
        return node ? QByteArray::fromBase64(node->text.toLatin1()) : QByteArray();
    const SimulatorContract::ComplexType* complex = SimulatorContract::findType(service, type);
    if (!complex)
        return {};
    if (complex->isArray) {
        // An array type describes its item through its first field: that field's name is the
        // repeated element name and its type is the item type.
        const SimulatorContract::Field& item = complex->fields.first();
        if (item.type == u"string"_s) {
            QStringList list;
            if (node)
                for (const XmlNode* n : node->all(item.name))
                    list.append(n->text);
            return list;
        }
        QVariantList list;
        if (node)
            for (const XmlNode* n : node->all(item.name))
                list.append(readValue(service, item.type, n));
        return list;
    }
    // Each declared field is read, from a null node when the child is missing. A record is
    // therefore complete, but a missing int or boolean field makes the whole request fail.
    QVariantMap record;
    for (const SimulatorContract::Field& f : complex->fields)
        record.insert(f.name, readValue(service, f.type, node ? node->child(f.name) : nullptr));
    return record;
}

// Writes a value as the element name according to its contract type, mirroring readValue. Booleans
// become "true" or "false", and other scalars become their toString text. Arrays become one
// element per item, and records one element per declared field in contract order. A field missing
// from the map is written as 0 for int and as empty text otherwise, so replies always carry every
// field.
void writeValue(QXmlStreamWriter& w, const Contract& service, const QString& name, const QString& type,
                const QVariant& value)
{
    if (type == u"boolean"_s) {
        w.writeTextElement(name, value.toBool() ? u"true"_s : u"false"_s);
        return;
    }
    if (SimulatorContract::isScalar(type)) {
        w.writeTextElement(name, value.toString());
        return;
    }
    const SimulatorContract::ComplexType* complex = SimulatorContract::findType(service, type);
    w.writeStartElement(name);
    if (complex->isArray) {
        const SimulatorContract::Field& item = complex->fields.first();
        for (const QVariant& v : value.toList())
            writeValue(w, service, item.name, item.type, v);
    } else {
        const QVariantMap record = value.toMap();
        for (const SimulatorContract::Field& f : complex->fields)
            writeValue(w, service, f.name, f.type,
                       record.value(f.name, f.type == u"int"_s ? QVariant(0) : QVariant(QString())));
    }
    w.writeEndElement();
}

// Wraps whatever body writes in a SOAP Envelope and Body, declaring the soap, xsi and xsd prefixes
// on the root. body must leave its own elements balanced, because the two end calls that follow
// close Body and then Envelope.
QByteArray envelope(const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeNamespace(soapNs, u"soap"_s);
    w.writeNamespace(u"http://www.w3.org/2001/XMLSchema-instance"_s, u"xsi"_s);
    w.writeNamespace(u"http://www.w3.org/2001/XMLSchema"_s, u"xsd"_s);
    w.writeStartElement(soapNs, u"Envelope"_s);
    w.writeStartElement(soapNs, u"Body"_s);
    body(w);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Only the Fault element is in the soap namespace; faultcode, faultstring and the empty detail
// element are written without a namespace.
QByteArray faultEnvelope(const QString& code, const QString& text)
{
    return envelope([&](QXmlStreamWriter& w) {
        w.writeStartElement(soapNs, u"Fault"_s);
        w.writeTextElement(u"faultcode"_s, code);
        w.writeTextElement(u"faultstring"_s, text);
        w.writeEmptyElement(u"detail"_s);
        w.writeEndElement();
    });
}

void reply(const QHttpServerRequest& request, QTcpSocket* socket, const QByteArray& body,
           const QByteArray& type,
           QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok)
{
    // The server's protected factory is reachable only through a subclass.
    struct Access : QAbstractHttpServer
    {
        using QAbstractHttpServer::makeResponder;
    };
    // One responder is made per call, so each reply() writes exactly one complete response to the
    // socket.
    QHttpServerResponder responder = Access::makeResponder(request, socket);
    responder.write(body, type, status);
}

void replyJson(const QHttpServerRequest& request, QTcpSocket* socket, const QJsonValue& value,
               QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok)
{
    // A QJsonDocument holds either an array or an object, so the value is split on isArray. Any
    // other JSON value, such as a bare number, is sent as an empty object.
    const QByteArray body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    reply(request, socket, body, "application/json", status);
}

// Prepares recorded parameters for the requests listing. Byte arrays become base64 text, and lists
// and maps are converted item by item, so byte arrays nested inside records are converted too.
// Everything else goes through fromVariant.
QJsonValue toJson(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toBase64());
    if (v.typeId() == QMetaType::QVariantList) {
        QJsonArray a;
        for (const QVariant& item : v.toList())
            a.append(toJson(item));
        return a;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    return QJsonValue::fromVariant(v);
}

// Accounts of both services share one map under "service/user". stateLocked splits the key at the
// first slash, so a user name that contains a slash still comes back whole.
QString key(const QString& service, const QString& user)
{
    return service + u'/' + user;
}

// Any other key gives null. The callers only pass keys produced by serviceForPath, so they
// dereference the result without checking.
const Contract* contractFor(const QString& serviceKey)
{
    if (serviceKey == u"sms"_s)
        return &SimulatorContract::smsService();
    if (serviceKey == u"tele"_s)
        return &SimulatorContract::teleService();
    return nullptr;
}

// The paths both services answer on; ASMX paths are case-insensitive.
QString serviceForPath(const QString& path)
{
    const QString p = path.toLower();
    if (p == u"/smsservice/service.asmx"_s)
        return u"sms"_s;
    // Two different paths lead to the same telephony service.
    if (p == u"/interface/service.asmx"_s || p == u"/ardelwebservice/service.asmx"_s)
        return u"tele"_s;
    return {};
}

// The record an operation returns when its result is forced.
QVariant forcedValue(const Contract& service, const QString& resultType, const QVariant& forced)
{
    // Makes a forced value into a well-formed result. If findType finds no complex type, the value
    // is returned as it is. An array type accepts only a list and answers an empty list otherwise.
    // A record starts with every field set to 0 or empty text. A forced map is then laid over it,
    // or a plain forced value is put into the record's code field as an int. For example, for a
    // record with fields Result and SysMsgID, forcing 506 gives Result 506 and SysMsgID empty.
    const SimulatorContract::ComplexType* complex = SimulatorContract::findType(service, resultType);
    if (!complex)
        return forced;
    if (complex->isArray)
        return forced.typeId() == QMetaType::QVariantList ? forced : QVariantList();
    QVariantMap record;
    for (const SimulatorContract::Field& f : complex->fields)
        record.insert(f.name, f.type == u"int"_s ? QVariant(0) : QVariant(QString()));
    if (forced.typeId() == QMetaType::QVariantMap) {
        const QVariantMap fields = forced.toMap();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            record.insert(it.key(), it.value());
    } else {
        // The code field is Result if the record has one, and returnvalue otherwise.
        const QString codeField = record.contains(u"Result"_s) ? u"Result"_s : u"returnvalue"_s;
        record.insert(codeField, forced.toInt());
    }
    return record;
}

// How the simulator answers (or does not) when a fault is injected.
using FaultAnswer = void (*)(const QHttpServerRequest& request, QTcpSocket* socket, const QString& operation,
                             const QString& text);

// Maps each fault kind except None to the way it is answered. Drop and Hangup are answered alike,
// by aborting the connection; they differ only in handleSoap, where a Hangup still runs the
// operation. Malformed sends a normal-looking response with its last third cut off, so the XML is
// left unterminated.
const QHash<GatewaySimulator::Fault, FaultAnswer>& faultAnswers()
{
    using Fault = GatewaySimulator::Fault;
    using Status = QHttpServerResponder::StatusCode;
    static const QHash<Fault, FaultAnswer> answers{
            {Fault::Drop, [](const QHttpServerRequest&, QTcpSocket* socket, const QString&,
                             const QString&) { socket->abort(); }},
            {Fault::Hangup, [](const QHttpServerRequest&, QTcpSocket* socket, const QString&,
                               const QString&) { socket->abort(); }},
            {Fault::Http500,
             [](const QHttpServerRequest& request, QTcpSocket* socket, const QString&, const QString&) {
                 reply(request, socket, "<html><body><h1>Server Error</h1></body></html>", "text/html",
                       Status::InternalServerError);
             }},
            {Fault::SoapFault,
             [](const QHttpServerRequest& request, QTcpSocket* socket, const QString&, const QString& text) {
                 reply(request, socket,
                       faultEnvelope(u"soap:Server"_s, text.isEmpty() ? u"Simulated server fault"_s : text),
                       "text/xml; charset=utf-8", Status::InternalServerError);
             }},
            {Fault::Malformed,
             [](const QHttpServerRequest& request, QTcpSocket* socket, const QString& operation,
                const QString&) {
                 QByteArray broken = envelope([&](QXmlStreamWriter& w) {
                     w.writeStartElement(operation + u"Response"_s);
                     w.writeDefaultNamespace(tns);
                     w.writeTextElement(operation + u"Result"_s, u"0"_s);
                     w.writeEndElement();
                 });
                 // The last third of the bytes is removed; for example, a 300-byte envelope is
                 // sent as 200 bytes.
                 broken.chop(broken.size() / 3);
                 reply(request, socket, broken, "text/xml; charset=utf-8");
             }},
    };
    return answers;
}

} // namespace

// Header names are matched without regard to case. The first match wins, and a missing header
// gives an empty array.
QByteArray GatewaySimulator::RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

GatewaySimulator::GatewaySimulator(QObject* parent)
    : QAbstractHttpServer(parent)
{
    // The constructor goes through reset() so the default prices, hang-up poll count and upload
    // types are set in one place only.
    reset();
}

void GatewaySimulator::useTls(const QSslCertificate& certificate, const QSslKey& key)
{
    sslSetup(certificate, key);
    // m_tls is read only in handleWsdl, where it picks the scheme written into the service
    // address.
    m_tls = true;
}

quint16 GatewaySimulator::start(const QHostAddress& address, quint16 port)
{
    // Returns whatever listen returns for the address and port.
    return listen(address, port);
}

void GatewaySimulator::reset()
{
    // Clears every piece of runtime state and restores the defaults: a price of 10 for both
    // services, hang-up on the third poll, nine upload extensions, and ids counting from 1.
    QMutexLocker lock(&m_mutex);
    m_accounts.clear();
    m_tasks.clear();
    m_uploads.clear();
    m_uploadTypes = {u".doc"_s,  u".docx"_s, u".pdf"_s, u".txt"_s, u".tif"_s,
                     u".tiff"_s, u".jpg"_s,  u".bmp"_s, u".xls"_s};
    m_sent.clear();
    m_smsPrice = 10;
    m_telePrice = 10;
    m_hangupAfterPolls = 3;
    m_nextId = 1;
    m_forced.clear();
    m_delays.clear();
    m_faults.clear();
    m_rawReplies.clear();
    m_requests.clear();
}

bool GatewaySimulator::loadState(const QJsonObject& state, QString* error)
{
    // The new account map is built before the lock is taken, so an invalid entry returns false and
    // leaves the running state untouched. A valid document replaces all accounts, the two prices
    // and the poll count, using 10, 10 and 3 for missing keys. Tasks, uploads, sent messages,
    // faults, delays and recorded requests are kept. Upload types change only when their key is
    // present.
    QMap<QString, Account> accounts;
    for (const QJsonValue& v : state.value(u"accounts"_s).toArray()) {
        const QJsonObject o = v.toObject();
        const QString service = o.value(u"service"_s).toString(u"sms"_s);
        const QString user = o.value(u"user"_s).toString();
        if ((service != u"sms"_s && service != u"tele"_s) || user.isEmpty()) {
            if (error)
                *error = u"every account needs \"user\" and \"service\" \"sms\" or \"tele\""_s;
            return false;
        }
        Account a;
        // A stored digest is taken as it is. Otherwise the password text, empty if absent, goes
        // through PasswordDigest::of.
        a.digest = o.contains(u"digest"_s) ? o.value(u"digest"_s).toString()
                                           : PasswordDigest::of(o.value(u"password"_s).toString());
        a.balance = o.value(u"balance"_s).toInteger();
        a.disabled = o.value(u"disabled"_s).toBool();
        for (const QJsonValue& m : o.value(u"incoming"_s).toArray()) {
            const QJsonObject msg = m.toObject();
            // A message without recvtime is stamped with the time of loading.
            a.incoming.append({msg.value(u"fromtel"_s).toString(), msg.value(u"smsmsg"_s).toString(),
                               msg.value(u"recvtime"_s).toString(nowText())});
        }
        a.fees = o.value(u"fees"_s).toArray();
        a.recordings = o.value(u"recordings"_s).toArray();
        accounts.insert(key(service, user), a);
    }
    QMutexLocker lock(&m_mutex);
    m_accounts = accounts;
    m_smsPrice = state.value(u"smsPrice"_s).toInt(10);
    m_telePrice = state.value(u"telePrice"_s).toInt(10);
    m_hangupAfterPolls = state.value(u"hangupAfterPolls"_s).toInt(3);
    if (state.contains(u"uploadTypes"_s)) {
        m_uploadTypes.clear();
        for (const QJsonValue& t : state.value(u"uploadTypes"_s).toArray())
            m_uploadTypes.append(t.toString().toLower());
    }
    return true;
}

QJsonObject GatewaySimulator::state() const
{
    QMutexLocker lock(&m_mutex);
    return stateLocked();
}

// The caller must hold m_mutex. The keys written here are the ones loadState reads, so the result
// can be posted back to /control/state. The sent list is written out but loadState does not read
// it.
QJsonObject GatewaySimulator::stateLocked() const
{
    QJsonArray accounts;
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
        const QString service = it.key().section(u'/', 0, 0);
        QJsonArray incoming;
        for (const Incoming& m : it->incoming)
            incoming.append(QJsonObject{
                    {u"fromtel"_s, m.fromtel}, {u"smsmsg"_s, m.smsmsg}, {u"recvtime"_s, m.recvtime}});
        accounts.append(QJsonObject{{u"service"_s, service},
                                    {u"user"_s, it.key().section(u'/', 1)},
                                    {u"digest"_s, it->digest},
                                    {u"balance"_s, it->balance},
                                    {u"disabled"_s, it->disabled},
                                    {u"incoming"_s, incoming},
                                    {u"fees"_s, it->fees},
                                    {u"recordings"_s, it->recordings}});
    }
    QJsonArray sent;
    for (const Sent& m : m_sent)
        sent.append(QJsonObject{{u"service"_s, m.service},
                                {u"user"_s, m.user},
                                {u"phone"_s, m.phone},
                                {u"content"_s, m.content},
                                {u"starttime"_s, m.starttime}});
    return {{u"accounts"_s, accounts},
            {u"smsPrice"_s, m_smsPrice},
            {u"telePrice"_s, m_telePrice},
            {u"hangupAfterPolls"_s, m_hangupAfterPolls},
            {u"uploadTypes"_s, QJsonArray::fromStringList(m_uploadTypes)},
            {u"sent"_s, sent}};
}

// Inserting under an existing key replaces that account completely, dropping its messages, fee
// records, recordings and disabled flag.
void GatewaySimulator::addAccount(const QString& service, const QString& user, const QString& password,
                                  qint64 balance)
{
    QMutexLocker lock(&m_mutex);
    Account a;
    a.digest = PasswordDigest::of(password);
    a.balance = balance;
    m_accounts.insert(key(service, user), a);
}

bool GatewaySimulator::setBalance(const QString& service, const QString& user, qint64 balance)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_accounts.find(key(service, user));
    if (it == m_accounts.end())
        return false;
    it->balance = balance;
    return true;
}

std::optional<qint64> GatewaySimulator::balance(const QString& service, const QString& user) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_accounts.constFind(key(service, user));
    if (it == m_accounts.cend())
        return std::nullopt;
    return it->balance;
}

QString GatewaySimulator::passwordDigest(const QString& service, const QString& user) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown account gives the digest of a default-constructed Account, because value()
    // returns one when the key is missing.
    return m_accounts.value(key(service, user)).digest;
}

bool GatewaySimulator::setDisabled(const QString& service, const QString& user, bool disabled)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_accounts.find(key(service, user));
    if (it == m_accounts.end())
        return false;
    it->disabled = disabled;
    return true;
}

// Fee records belong only to telephony accounts, so the key always uses the tele service.
bool GatewaySimulator::addFeeRecord(const QString& user, const QJsonObject& record)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_accounts.find(key(u"tele"_s, user));
    if (it == m_accounts.end())
        return false;
    it->fees.append(record);
    return true;
}

void GatewaySimulator::setUploadTypes(const QStringList& extensions)
{
    QMutexLocker lock(&m_mutex);
    m_uploadTypes.clear();
    for (const QString& extension : extensions)
        m_uploadTypes.append(extension.toLower());
}

// Once any phone of a task is scripted, state polls of that task report the scripted value for
// each scripted phone and 0 for all its other numbers, replacing the automatic progression.
bool GatewaySimulator::setCallState(const QString& taskId, const QString& phone, int state)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_tasks.find(taskId);
    if (it == m_tasks.end())
        return false;
    if (!it->scripted)
        it->scripted.emplace();
    it->scripted->insert(phone, state);
    return true;
}

// Incoming messages belong to SMS accounts. An empty recvtime is replaced with the current time.
bool GatewaySimulator::queueIncoming(const QString& user, const QString& fromtel, const QString& smsmsg,
                                     const QString& recvtime)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_accounts.find(key(u"sms"_s, user));
    if (it == m_accounts.end())
        return false;
    it->incoming.append({fromtel, smsmsg, recvtime.isEmpty() ? nowText() : recvtime});
    return true;
}

// An invalid QVariant clears the forced value. The operation may be a bare name or "service.name";
// handleSoap checks the scoped form first.
void GatewaySimulator::forceResult(const QString& operation, const QVariant& result)
{
    QMutexLocker lock(&m_mutex);
    if (result.isValid())
        m_forced.insert(operation, result);
    else
        m_forced.remove(operation);
}

void GatewaySimulator::setDelay(const QString& operation, int ms)
{
    QMutexLocker lock(&m_mutex);
    if (ms > 0)
        m_delays.insert(operation, ms);
    else
        m_delays.remove(operation);
}

// count is stored as the plan's remaining uses. takeFault counts down only positive values, so a
// negative count keeps the fault active until it is cleared. An empty operation name applies the
// plan to every SOAP operation.
void GatewaySimulator::injectFault(const QString& operation, Fault fault, int count, const QString& faultText)
{
    QMutexLocker lock(&m_mutex);
    if (fault == Fault::None || count == 0)
        m_faults.remove(operation);
    else
        m_faults.insert(operation, {fault, count, faultText});
}

// A raw reply is used once: handleSoap takes it out of the map when it answers with it.
void GatewaySimulator::setRawReply(const QString& operation, int status, const QByteArray& body)
{
    QMutexLocker lock(&m_mutex);
    m_rawReplies.insert(operation, {status, body});
}

QList<GatewaySimulator::RecordedRequest> GatewaySimulator::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void GatewaySimulator::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

// Lookup ignores case, so "HTTP500" gives Http500; an unknown name gives nullopt.
std::optional<GatewaySimulator::Fault> GatewaySimulator::faultFromName(const QString& name)
{
    static const QHash<QString, Fault> names{
            {u"none"_s, Fault::None}, {u"http500"_s, Fault::Http500}, {u"soapfault"_s, Fault::SoapFault},
            {u"drop"_s, Fault::Drop}, {u"hangup"_s, Fault::Hangup},   {u"malformed"_s, Fault::Malformed}};
    auto it = names.constFind(name.toLower());
    if (it == names.cend())
        return std::nullopt;
    return *it;
}

// The caller holds m_mutex and passes a non-null text pointer. A plan with remaining 2 returns its
// fault twice: the first call leaves 1, and the second erases the plan.
std::optional<GatewaySimulator::Fault> GatewaySimulator::takeFault(const QString& operation, QString* text)
{
    if (m_faults.isEmpty())
        return std::nullopt;
    // A fault for every operation leaves the descriptions alone.
    auto it = m_faults.find(operation);
    if (it == m_faults.end() && operation != u"WSDL"_s)
        it = m_faults.find(QString());
    if (it != m_faults.end()) {
        // The plan is copied before the decrement, so its kind and text can still be read after
        // erase has invalidated the iterator.
        const FaultPlan plan = *it;
        if (plan.remaining > 0 && --it->remaining == 0)
            m_faults.erase(it);
        *text = plan.text;
        return plan.fault;
    }
    return std::nullopt;
}

int GatewaySimulator::delayFor(const QString& operation) const
{
    // The operation's own delay wins; otherwise the delay set for the empty name applies, and
    // otherwise there is none. The caller holds m_mutex.
    return m_delays.value(operation, m_delays.value(QString(), 0));
}

bool GatewaySimulator::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Returning false makes QAbstractHttpServer fall back to missingHandler, which answers 404.
    const QUrl url = request.url();
    const QString path = url.path();
    if (path == u"/ping"_s) {
        // The cheapest answer the server can give: the yardstick of the benchmark.
        reply(request, socket, "ok", "text/plain");
        return true;
    }
    if (path.startsWith(u"/control/"_s)) {
        // mid(9) strips the "/control/" prefix, leaving a name such as "state" or "requests".
        handleControl(request, socket, path.mid(9));
        return true;
    }
    const QString service = serviceForPath(path);
    if (service.isEmpty())
        return false;
    // Any query key named wsdl, in any letter case and with or without a value, counts; for
    // example, "?WSDL" and "?a=1&wsdl=" both ask for the description.
    const QStringList queryKeys = url.query().split(u'&');
    const bool wantsWsdl = std::any_of(queryKeys.cbegin(), queryKeys.cend(), [](const QString& item) {
        return item.section(u'=', 0, 0).compare(u"wsdl"_s, Qt::CaseInsensitive) == 0;
    });
    // A GET without a wsdl key, and any method other than GET or POST, falls through to the 405
    // answer.
    if (request.method() == QHttpServerRequest::Method::Get && wantsWsdl)
        handleWsdl(request, socket, service);
    else if (request.method() == QHttpServerRequest::Method::Post)
        handleSoap(request, socket, service);
    else
        reply(request, socket, "Use POST for operations or GET ?WSDL for the description.\n", "text/plain",
              QHttpServerResponder::StatusCode::MethodNotAllowed);
    return true;
}

void GatewaySimulator::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    reply(request, socket, "Not found\n", "text/plain", QHttpServerResponder::StatusCode::NotFound);
}

void GatewaySimulator::handleWsdl(const QHttpServerRequest& request, QTcpSocket* socket,
                                  const QString& serviceKey)
{
    QString faultText;
    std::optional<Fault> fault;
    int delay = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The WSDL request is recorded under service "wsdl" with its path and headers, but with no
        // parameters or body.
        m_requests.append({u"wsdl"_s, {}, request.url().path(), request.headers(), {}, {}});
        fault = takeFault(u"WSDL"_s, &faultText);
        delay = delayFor(u"WSDL"_s);
    }
    if (delay > 0)
        QThread::msleep(delay);
    // Drop aborts the connection. Every other fault kind, including Hangup and Malformed, gives
    // the same HTML 500 answer here.
    if (fault == Fault::Drop) {
        socket->abort();
        return;
    }
    if (fault && *fault != Fault::None) {
        reply(request, socket, "<html><body>Server Error</body></html>", "text/html",
              QHttpServerResponder::StatusCode::InternalServerError);
        return;
    }
    // The advertised address is rebuilt from the Host header, so a client that reached the
    // simulator under another name or port gets back that same name or port. Without a Host
    // header, the request URL without its query and fragment is used.
    QUrl location = request.url();
    location.setQuery(QString());
    location.setFragment(QString());
    const QByteArray host = [&] {
        for (const auto& [n, v] : request.headers())
            if (n.compare("host", Qt::CaseInsensitive) == 0)
                return v;
        return QByteArray();
    }();
    if (!host.isEmpty())
        location = QUrl((m_tls ? u"https://"_s : u"http://"_s) + QString::fromLatin1(host) + location.path());
    reply(request, socket, SimulatorContract::wsdl(*contractFor(serviceKey), location.toString()),
          "text/xml; charset=utf-8");
}

// Works in three phases. First it parses and validates outside the lock, keeping any error as a
// SoapProblem. Then, under the lock, it records the request and decides the answer. Finally it
// sleeps and writes the reply after unlocking. Replies take this priority: a raw reply, then a
// parsing problem, then an injected fault, then the normal response envelope.
void GatewaySimulator::handleSoap(const QHttpServerRequest& request, QTcpSocket* socket,
                                  const QString& serviceKey)
{
    const Contract& contract = *contractFor(serviceKey);
    RecordedRequest record{serviceKey, {}, request.url().path(), request.headers(), {}, request.body()};
    QByteArray action = record.header("SOAPAction").trimmed();
    // One pair of surrounding quotes is removed. For example, a quoted action made of tns followed
    // by SmsSend gives the operation name SmsSend.
    if (action.startsWith('"') && action.endsWith('"') && action.size() >= 2)
        action = action.mid(1, action.size() - 2);
    // An action that does not start with tns gives an empty name, which matches no operation and
    // leads to the "did not recognize" fault.
    const QString operationName =
            QString::fromUtf8(action).startsWith(tns) ? QString::fromUtf8(action).mid(tns.size()) : QString();
    const SimulatorContract::Operation* operation = SimulatorContract::findOperation(contract, operationName);

    QVariant result;
    std::optional<SoapProblem> problem;
    try {
        if (!operation)
            throw SoapProblem{u"soap:Client"_s,
                              u"Server did not recognize the value of HTTP Header SOAPAction: "_s
                                      + QString::fromUtf8(action) + u'.'};
        // The operation name is set before parsing, so a request with a valid action but broken
        // XML is still recorded under that operation.
        record.operation = operation->name;
        XmlNode root;
        try {
            root = XmlNode::parse(request.body());
        } catch (const SoapError& e) {
            throw SoapProblem{u"soap:Client"_s, u"Server was unable to read request. "_s + e.message()};
        }
        const XmlNode* body =
                root.name == u"Envelope"_s && root.namespaceUri == soapNs ? root.child(u"Body"_s) : nullptr;
        // Only the first child of Body is considered, and it must carry exactly the operation's
        // name in the tns namespace.
        const XmlNode* call = body && !body->children.isEmpty() ? &body->children.first() : nullptr;
        if (!call || call->name != operation->name || call->namespaceUri != tns)
            throw SoapProblem{u"soap:Client"_s, u"Server was unable to read request: expected element "_s
                                                        + operation->name + u" in namespace "_s + tns + u'.'};
        // If a parameter cannot be read, the loop stops by throwing, and the recorded params hold
        // only the parameters read before it.
        for (const SimulatorContract::Field& p : operation->parameters)
            record.params.insert(p.name, readValue(contract, p.type, call->child(p.name)));
    } catch (const SoapProblem& p) {
        problem = p;
    }

    QString faultText;
    std::optional<Fault> fault;
    std::optional<QPair<int, QByteArray>> raw;
    int delay = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(std::move(record));
        // The reference points into the stored record. It is used only while the lock is held, and
        // no handler appends to m_requests.
        const QVariantMap& params = m_requests.constLast().params;
        // A raw reply is found by the name taken from SOAPAction. It is used even when the body
        // failed to parse, and it skips any fault, delay and handler.
        if (m_rawReplies.contains(operationName))
            raw = m_rawReplies.take(operationName);
        else if (!problem) {
            // The scoped name, such as "tele.SmsSend", lets a forced result target one service,
            // since both services have an operation called SmsSend.
            const QString scoped = serviceKey + u'.' + operation->name;
            fault = takeFault(operation->name, &faultText);
            delay = delayFor(operation->name);
            // A hang-up loses only the answer: the gateway did what was asked.
            const bool acts = !fault || *fault == Fault::Hangup;
            if (acts && m_forced.contains(scoped))
                result = forcedValue(contract, operation->resultType, m_forced.value(scoped));
            else if (acts && m_forced.contains(operation->name))
                result = forcedValue(contract, operation->resultType, m_forced.value(operation->name));
            else if (acts)
                result = run(serviceKey, operation->name, params);
        }
    }
    // The delay is taken after the lock is released, so the mutex is not held while sleeping.
    if (delay > 0)
        QThread::msleep(delay);

    using Status = QHttpServerResponder::StatusCode;
    if (raw) {
        // The status number stored by setRawReply is used directly as the HTTP status of the
        // reply.
        reply(request, socket, raw->second, "text/xml; charset=utf-8", Status(raw->first));
        return;
    }
    if (problem) {
        reply(request, socket, faultEnvelope(problem->code, problem->text), "text/xml; charset=utf-8",
              Status::InternalServerError);
        return;
    }
    if (fault && *fault != Fault::None) {
        // faultAnswers has an entry for every kind faultFromName can produce except None, and None
        // was excluded just above.
        faultAnswers().value (*fault)(request, socket, operation->name, faultText);
        return;
    }
    reply(request, socket, envelope([&](QXmlStreamWriter& w) {
              w.writeStartElement(operation->name + u"Response"_s);
              w.writeDefaultNamespace(tns);
              // An operation without a handler leaves result invalid, so its response element is
              // written with no content.
              if (result.isValid())
                  writeValue(w, contract, operation->name + u"Result"_s, operation->resultType, result);
              w.writeEndElement();
          }),
          "text/xml; charset=utf-8");
}

// The caller holds m_mutex. The digest is matched without regard to case. The pointer refers into
// m_accounts and is used only within the same locked call.
GatewaySimulator::Account* GatewaySimulator::authenticated(const QString& service, const QString& user,
                                                           const QString& digest)
{
    auto it = m_accounts.find(key(service, user));
    if (it == m_accounts.end() || it->digest.compare(digest, Qt::CaseInsensitive) != 0)
        return nullptr;
    return &*it;
}

QString GatewaySimulator::newId(const QString& prefix)
{
    // An id is the prefix plus the shared counter, padded to six digits. For example, prefix CALL
    // with m_nextId 7 gives "CALL000007", and one counter serves every prefix.
    return prefix + QString::number(m_nextId++).rightJustified(6, u'0');
}

void GatewaySimulator::addFee(Account& account, const QString& caller, const QString& called, int flag,
                              int fee)
{
    // HoldTime is 60 for flags 4 and 5, which teleCallOrConference passes for conferences and
    // calls, and 0 otherwise. The fee fills both FeeCode and fl.
    account.fees.append(QJsonObject{{u"CallerID"_s, caller},
                                    {u"CalledID"_s, called},
                                    {u"RecTime"_s, nowText()},
                                    {u"HoldTime"_s, flag == 4 || flag == 5 ? 60 : 0},
                                    {u"FeeCode"_s, fee},
                                    {u"fl"_s, fee},
                                    {u"Flag_ID"_s, flag},
                                    {u"Result"_s, 0}});
}

// Every operation of both services: how its caller is named and proven, and what it
// does. An operation without a row (none of the contract's) answers nothing.
QVariant GatewaySimulator::run(const QString& serviceKey, const QString& operation, const QVariantMap& p)
{
    // Each row names the request fields that hold the user and the password digest, and the member
    // handler to call. The call-control operations identify their user through Circle.
    struct Row
    {
        QString userField;
        QString passwordField;
        QVariant (GatewaySimulator::*handler)(const Call&);
    };
    static const QHash<QString, Row> sms{
            {u"SmsSend"_s, {u"UserName"_s, u"Pwd"_s, &GatewaySimulator::smsSend}},
            {u"GetBalance"_s, {u"UserName"_s, u"Pwd"_s, &GatewaySimulator::smsBalance}},
            {u"ChangePassword"_s, {u"UserName"_s, u"oldPwd"_s, &GatewaySimulator::smsChangePassword}},
            {u"GetRecvSMS"_s, {u"UserName"_s, u"Pwd"_s, &GatewaySimulator::smsReceived}},
    };
    static const QHash<QString, Row> tele{
            {u"FaxSend"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleSend}},
            {u"SmsSend"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleSend}},
            {u"VoiceSend"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleSend}},
            {u"clientLogSearch"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleTaskSearch}},
            {u"clientMsgidSearch"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleTaskSearch}},
            {u"getRecordMsg"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleRecordings}},
            {u"getUserAccountBalance"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleBalance}},
            {u"UserModiPwd"_s, {u"userAccount"_s, u"OrgPwd"_s, &GatewaySimulator::teleChangePassword}},
            {u"UploadFile"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleUpload}},
            {u"CallTelephone"_s, {u"Circle"_s, u"Pwd"_s, &GatewaySimulator::teleCallOrConference}},
            {u"AddConfMeeting"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleCallOrConference}},
            {u"SMSreceive"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleSmsReceive}},
            {u"clientFeeRecordSearch"_s, {u"userAccount"_s, u"Pwd"_s, &GatewaySimulator::teleFees}},
            {u"CallPhoneStateSearch"_s, {u"Circle"_s, u"Pwd"_s, &GatewaySimulator::teleStateSearch}},
            {u"ConfStateSearch"_s, {u"Circle"_s, u"Pwd"_s, &GatewaySimulator::teleStateSearch}},
    };
    // An operation missing from the service's table gives an invalid QVariant, and handleSoap then
    // writes an empty response element.
    const QHash<QString, Row>& table = serviceKey == u"sms"_s ? sms : tele;
    const auto row = table.constFind(operation);
    if (row == table.cend())
        return {};
    const QString user = p.value(row->userField).toString();
    // The account is only looked up here. Each handler decides what a null account means: for
    // example, a balance of -1, a refusal code, or an empty list.
    Account* account = authenticated(serviceKey, user, p.value(row->passwordField).toString());
    return (this->*row->handler)(Call{operation, p, user, account});
}

// Checks run in this order: no matching account gives 1, a disabled account 2, no phones or empty
// content 4, and a balance below the price times the phone count 3. Success debits the whole cost
// and logs one sent entry per phone. For example, with price 10 and three phones, a balance of 25
// is refused and a balance of 30 ends at 0.
QVariant GatewaySimulator::smsSend(const Call& c)
{
    if (!c.account)
        return 1;
    if (c.account->disabled)
        return 2;
    const QStringList phones = c.p.value(u"ToPhoneList"_s).toStringList();
    const QString content = c.text(u"SmsContent"_s);
    if (phones.isEmpty() || content.isEmpty())
        return 4;
    // The price is widened to 64 bits before multiplying, so the cost is compared in the same
    // width as the balance.
    const qint64 cost = qint64(m_smsPrice) * phones.size();
    if (c.account->balance < cost)
        return 3;
    c.account->balance -= cost;
    for (const QString& phone : phones)
        m_sent.append({u"sms"_s, c.user, phone, content, c.text(u"Starttime"_s)});
    return 0;
}

QVariant GatewaySimulator::smsBalance(const Call& c)
{
    // The 64-bit balance is narrowed to int for the result. A failed login gives -1.
    return c.account ? int(c.account->balance) : -1;
}

QVariant GatewaySimulator::smsChangePassword(const Call& c)
{
    // The new value must already be a lower-case 32-character hexadecimal digest, and it replaces
    // the stored digest unchanged.
    const QString next = c.text(u"newPwd"_s);
    if (!c.account || !isDigest(next))
        return 1;
    c.account->digest = next;
    return 0;
}

// The messages are handed out once.
QVariant GatewaySimulator::smsReceived(const Call& c)
{
    QVariantList messages;
    if (c.account) {
        for (const Incoming& m : std::as_const(c.account->incoming))
            messages.append(QVariantMap{
                    {u"fromtel"_s, m.fromtel}, {u"smsmsg"_s, m.smsmsg}, {u"recvtime"_s, m.recvtime}});
        c.account->incoming.clear();
    }
    return messages;
}

// Handles FaxSend, SmsSend and VoiceSend. Refusals are: 501 no account, 508 disabled, 507 an
// uploaded-file reference that is not known (checked before the empty checks), 502 no phones or no
// content, and 506 balance too low. Success creates one task whose id starts with the operation's
// first three letters upper-cased (FAX, SMS or VOI), one fee record per phone, and for SmsSend one
// sent entry per phone.
QVariant GatewaySimulator::teleSend(const Call& c)
{
    const auto sendResult = [](int code, const QString& id = {}) {
        return QVariantMap{{u"Result"_s, code}, {u"SysMsgID"_s, id}};
    };
    if (!c.account)
        return sendResult(501);
    if (c.account->disabled)
        return sendResult(508);
    const QStringList phones = c.p.value(u"arrPhone"_s).toStringList();
    bool contentOk = true;
    // The flag is 2 for SMS, 3 for fax and 1 for voice. It is stored as Flag_ID in each fee
    // record, and teleFees filters on it.
    int flag = 2;
    if (c.operation == u"FaxSend"_s) {
        flag = 3;
        const QStringList files = c.p.value(u"arrContent"_s).toStringList();
        if (files.isEmpty())
            contentOk = false;
        for (const QString& f : files)
            if (!m_uploads.contains(f))
                return sendResult(507);
    } else if (c.operation == u"VoiceSend"_s) {
        flag = 1;
        // Voice content is a list that only needs to be non-empty; its items are not examined.
        contentOk = !c.p.value(u"arrContent"_s).toList().isEmpty();
    } else {
        contentOk = !c.text(u"arrContent"_s).isEmpty();
    }
    if (phones.isEmpty() || !contentOk)
        return sendResult(502);
    const qint64 cost = qint64(m_telePrice) * phones.size();
    if (c.account->balance < cost)
        return sendResult(506);
    c.account->balance -= cost;
    // The task id is made from the first three letters of the operation upper-cased, so FaxSend
    // gives a prefix of FAX followed by the padded counter.
    const QString id = newId(c.operation.left(3).toUpper());
    m_tasks.insert(id, {c.operation, c.user, c.text(u"Callingid"_s), phones, nowText(), 0, std::nullopt});
    for (const QString& phone : phones)
        addFee(*c.account, c.text(u"Callingid"_s), phone, flag, m_telePrice);
    if (c.operation == u"SmsSend"_s)
        for (const QString& phone : phones)
            m_sent.append({u"tele"_s, c.user, phone, c.text(u"arrContent"_s), c.text(u"Starttime"_s)});
    return sendResult(0, id);
}

// Lists the caller's own tasks, one row per phone, optionally limited to the task given in Msgid.
// clientMsgidSearch returns short rows and ignores Mobile. The other branch filters by Mobile when
// one is given and returns the full row, where Result is the text "0" instead of the int 0.
QVariant GatewaySimulator::teleTaskSearch(const Call& c)
{
    QVariantList rows;
    if (!c.account)
        return rows;
    const QString msgid = c.text(u"Msgid"_s);
    const QString mobile = c.text(u"Mobile"_s);
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it) {
        if (it->user != c.user || (!msgid.isEmpty() && it.key() != msgid))
            continue;
        for (const QString& phone : it->phones) {
            if (c.operation == u"clientMsgidSearch"_s) {
                rows.append(QVariantMap{{u"Mobile"_s, phone},
                                        {u"Starttime"_s, it->started},
                                        {u"phonenum"_s, int(it->phones.size())},
                                        {u"Result"_s, 0}});
            } else if (mobile.isEmpty() || mobile == phone) {
                rows.append(QVariantMap{{u"MsgID"_s, it.key()},
                                        {u"Mobile"_s, phone},
                                        {u"CallingID"_s, it->caller},
                                        {u"Starttime"_s, it->started},
                                        {u"phonenum"_s, int(it->phones.size())},
                                        {u"Digits"_s, 0},
                                        {u"error"_s, 0},
                                        {u"Result"_s, u"0"_s},
                                        {u"Charge"_s, QString::number(m_telePrice)}});
            }
        }
    }
    return rows;
}

// Returns the recordings stored on the account as maps; there is nothing unless state loading or
// an account record supplied them.
QVariant GatewaySimulator::teleRecordings(const Call& c)
{
    QVariantList rows;
    if (c.account)
        for (const QJsonValue& r : std::as_const(c.account->recordings))
            rows.append(r.toObject().toVariantMap());
    return rows;
}

QVariant GatewaySimulator::teleBalance(const Call& c)
{
    // The balance is sent as text in feecode. A failed login gives "0" together with returnvalue
    // 501.
    if (!c.account)
        return QVariantMap{{u"feecode"_s, u"0"_s}, {u"returnvalue"_s, 501}};
    return QVariantMap{{u"feecode"_s, QString::number(c.account->balance)}, {u"returnvalue"_s, 0}};
}

// Codes are returned as text: "501" for no account, "502" when the new value is not a digest, and
// "0" for success.
QVariant GatewaySimulator::teleChangePassword(const Call& c)
{
    if (!c.account)
        return u"501"_s;
    if (!isDigest(c.text(u"DstPwd"_s)))
        return u"502"_s;
    c.account->digest = c.text(u"DstPwd"_s);
    return u"0"_s;
}

// Keeps only the size of the uploaded bytes, under a new reference such as "upload/F000003.pdf";
// FaxSend later checks its files against these references. An unauthenticated caller gets empty
// text, and an extension missing from m_uploadTypes gets a fixed error text.
QVariant GatewaySimulator::teleUpload(const Call& c)
{
    if (!c.account)
        return QString();
    // ext is compared with its dot, so ".PDF" lower-cases to ".pdf" and matches.
    const QString ext = c.text(u"ext"_s).toLower();
    if (!m_uploadTypes.contains(ext))
        return u"文件格式不对"_s;
    const QString reference = u"upload/"_s + newId(u"F"_s) + ext;
    m_uploads.insert(reference, c.p.value(u"fs"_s).toByteArray().size());
    return reference;
}

// CallTelephone takes one called number and AddConfMeeting a list. Either way there is a single
// charge of m_telePrice, whatever the number of phones, and one fee record with all phones joined
// by commas: flag 5 for a call and 4 for a conference.
QVariant GatewaySimulator::teleCallOrConference(const Call& c)
{
    const bool call = c.operation == u"CallTelephone"_s;
    const QString idField = call ? u"CallTaskID"_s : u"ConfTaskID"_s;
    const auto refused = [&](int code) { return QVariantMap{{u"Result"_s, code}, {idField, QString()}}; };
    if (!c.account)
        return refused(501);
    if (c.account->disabled)
        return refused(508);
    const QString caller = c.text(u"callerid"_s);
    const QStringList phones =
            call ? QStringList{c.text(u"calledid"_s)} : c.p.value(u"arrPhone"_s).toStringList();
    // Checking the first phone catches a CallTelephone without calledid, which produces a list
    // holding one empty string.
    if (caller.isEmpty() || phones.isEmpty() || phones.first().isEmpty())
        return refused(502);
    if (c.account->balance < m_telePrice)
        return refused(506);
    c.account->balance -= m_telePrice;
    const QString id = newId(call ? u"CALL"_s : u"CONF"_s);
    m_tasks.insert(id, {c.operation, c.user, caller, phones, nowText(), 0, std::nullopt});
    addFee(*c.account, caller, phones.join(u','), call ? 5 : 4, m_telePrice);
    return QVariantMap{{u"Result"_s, 0}, {idField, id}};
}

// Puts a message into the SMS account named by spnumber. The result of the caller's own telephony
// login is not used, and only the SMS account must exist; otherwise the result is 1.
QVariant GatewaySimulator::teleSmsReceive(const Call& c)
{
    auto it = m_accounts.find(key(u"sms"_s, c.text(u"spnumber"_s)));
    if (it == m_accounts.end())
        return 1;
    it->incoming.append({c.text(u"mobile"_s), c.text(u"message"_s), nowText()});
    return 0;
}

// Filters on RecTime as text. The start is inclusive and the end exclusive, and each is skipped
// when empty. A Msg_FlagID of 0, or one that cannot be read, means all flags. A record without
// RecTime compares as empty text and is dropped by any start bound.
QVariant GatewaySimulator::teleFees(const Call& c)
{
    QVariantList rows;
    if (!c.account)
        return rows;
    const QString from = c.text(u"Starttime"_s);
    const QString to = c.text(u"Endtime"_s);
    const int flag = c.text(u"Msg_FlagID"_s).toInt();
    for (const QJsonValue& v : std::as_const(c.account->fees)) {
        const QJsonObject fee = v.toObject();
        const QString when = fee.value(u"RecTime"_s).toString();
        if ((!from.isEmpty() && when < from) || (!to.isEmpty() && when >= to))
            continue;
        if (flag != 0 && fee.value(u"Flag_ID"_s).toInt() != flag)
            continue;
        rows.append(fee.toVariantMap());
    }
    return rows;
}

// Every poll moves the task on, from calling to connected to hung up.
QVariant GatewaySimulator::teleStateSearch(const Call& c)
{
    // With the default m_hangupAfterPolls of 3, polls 1, 2 and 3 give states 1, 2 and 3, and every
    // later poll gives 3. A limit of 1 gives 3 from the first poll. The count goes up even for
    // scripted tasks. Only the task's own user may poll it, and the caller's number is listed
    // before the called phones.
    QVariantList rows;
    const QString taskId =
            c.operation == u"CallPhoneStateSearch"_s ? c.text(u"CallTaskID"_s) : c.text(u"ConfTaskID"_s);
    auto task = m_tasks.find(taskId);
    if (!c.account || task == m_tasks.end() || task->user != c.user)
        return rows;
    const int polls = ++task->polls;
    const int state = polls >= m_hangupAfterPolls ? 3 : (polls == 1 ? 1 : 2);
    QStringList phones = task->phones;
    phones.prepend(task->caller);
    for (const QString& phone : std::as_const(phones))
        rows.append(QVariantMap{{u"CallPhone"_s, phone},
                                {u"CallTime"_s, task->started},
                                {u"Result"_s, task->scripted ? task->scripted->value(phone, 0) : state}});
    return rows;
}

// The caller holds m_mutex. Header names are read as Latin-1 and header values as UTF-8.
// Parameters go through toJson, so binary values appear as base64 text.
QJsonArray GatewaySimulator::requestsJson() const
{
    QJsonArray list;
    for (const RecordedRequest& r : m_requests) {
        QJsonObject headers;
        for (const auto& [n, v] : r.headers)
            headers.insert(QString::fromLatin1(n), QString::fromUtf8(v));
        QJsonObject params;
        for (auto it = r.params.cbegin(); it != r.params.cend(); ++it)
            params.insert(it.key(), toJson(it.value()));
        list.append(QJsonObject{{u"service"_s, r.service},
                                {u"operation"_s, r.operation},
                                {u"path"_s, r.path},
                                {u"headers"_s, headers},
                                {u"params"_s, params},
                                {u"body"_s, QString::fromUtf8(r.body)}});
    }
    return list;
}

void GatewaySimulator::handleControl(const QHttpServerRequest& request, QTcpSocket* socket,
                                     const QString& path)
{
    using Method = QHttpServerRequest::Method;
    using Status = QHttpServerResponder::StatusCode;
    const Method method = request.method();
    // A body that is not a JSON object gives an empty object, so every field falls back to its
    // default: service becomes sms and user becomes empty.
    const QJsonObject in = QJsonDocument::fromJson(request.body()).object();
    // Successful requests answer {"ok": true}. Failures answer 400 with ok false and a reason.
    const auto ok = [&] { replyJson(request, socket, QJsonObject{{u"ok"_s, true}}); };
    const auto bad = [&](const QString& why) {
        replyJson(request, socket, QJsonObject{{u"ok"_s, false}, {u"error"_s, why}}, Status::BadRequest);
    };
    const QString service = in.value(u"service"_s).toString(u"sms"_s);
    const QString user = in.value(u"user"_s).toString();

    if (path == u"state"_s && method == Method::Get) {
        replyJson(request, socket, state());
    } else if (path == u"state"_s && (method == Method::Post || method == Method::Put)) {
        QString error;
        if (loadState(in, &error))
            ok();
        else
            bad(error);
    } else if (path == u"reset"_s && method == Method::Post) {
        reset();
        ok();
    } else if (path == u"account"_s && method == Method::Post) {
        if (user.isEmpty() || (service != u"sms"_s && service != u"tele"_s))
            return bad(u"need \"user\" and \"service\" (sms or tele)"_s);
        addAccount(service, user, in.value(u"password"_s).toString(), in.value(u"balance"_s).toInteger());
        // The disabled flag is applied after addAccount creates the account anew, so the flag from
        // the same request stays set.
        setDisabled(service, user, in.value(u"disabled"_s).toBool());
        ok();
    } else if (path == u"balance"_s && method == Method::Get) {
        const QUrlQuery q = request.query();
        // The account comes from the URL query here, not from the body, and an empty service
        // parameter means sms.
        const auto value =
                balance(q.queryItemValue(u"service"_s).isEmpty() ? u"sms"_s : q.queryItemValue(u"service"_s),
                        q.queryItemValue(u"user"_s));
        if (!value)
            return bad(u"no such account"_s);
        replyJson(request, socket, QJsonObject{{u"balance"_s, *value}});
    } else if (path == u"balance"_s && method == Method::Post) {
        if (!setBalance(service, user, in.value(u"balance"_s).toInteger()))
            return bad(u"no such account"_s);
        ok();
    } else if (path == u"fee"_s && method == Method::Post) {
        if (!addFeeRecord(user, in.value(u"record"_s).toObject()))
            return bad(u"no such tele account"_s);
        ok();
    } else if (path == u"uploadtypes"_s && method == Method::Post) {
        QStringList types;
        for (const QJsonValue& t : in.value(u"types"_s).toArray())
            types.append(t.toString());
        setUploadTypes(types);
        ok();
    } else if (path == u"callstate"_s && method == Method::Post) {
        if (!setCallState(in.value(u"task"_s).toString(), in.value(u"phone"_s).toString(),
                          in.value(u"state"_s).toInt()))
            return bad(u"no such task"_s);
        ok();
    } else if (path == u"incoming"_s && method == Method::Post) {
        if (!queueIncoming(user, in.value(u"fromtel"_s).toString(), in.value(u"smsmsg"_s).toString(),
                           in.value(u"recvtime"_s).toString()))
            return bad(u"no such sms account"_s);
        ok();
    } else if (path == u"force"_s && method == Method::Post) {
        // JSON null clears; JSON numbers arrive as doubles.
        const QJsonValue result = in.value(u"result"_s);
        QVariant forced;
        // For example, 506 arrives as the double 506.0 and is forced as the int 506, which
        // forcedValue then puts into the record's code field.
        if (result.isDouble())
            forced = result.toInt();
        else if (!result.isNull() && !result.isUndefined())
            forced = result.toVariant();
        forceResult(in.value(u"operation"_s).toString(), forced);
        ok();
    } else if (path == u"delay"_s && method == Method::Post) {
        setDelay(in.value(u"operation"_s).toString(), in.value(u"ms"_s).toInt());
        ok();
    } else if (path == u"fault"_s && method == Method::Post) {
        const auto fault = faultFromName(in.value(u"kind"_s).toString());
        if (!fault)
            return bad(u"kind must be none, http500, soapfault, drop, hangup or malformed"_s);
        // count defaults to 1, so a fault posted without a count affects one request; a count of 0
        // clears the fault just as kind none does.
        injectFault(in.value(u"operation"_s).toString(), *fault, in.value(u"count"_s).toInt(1),
                    in.value(u"text"_s).toString());
        ok();
    } else if (path == u"requests"_s && method == Method::Get) {
        // requestsJson needs the lock, and the lock is released before the reply is written.
        QMutexLocker lock(&m_mutex);
        const QJsonArray list = requestsJson();
        lock.unlock();
        replyJson(request, socket, list);
    } else if (path == u"requests"_s && method == Method::Delete) {
        clearRequests();
        ok();
    } else {
        bad(u"unknown control request; see velmora-gateway-sim --help"_s);
    }
}
