/*
 * Performs SOAP 1.1 calls over an HttpTransport. The constructor fixes the address and sends
 * nothing. endpoint() resolves and caches the URL under a mutex, fetching and reading the WSDL
 * when the description flag is set. call() builds the envelope, posts it with the SOAPAction
 * header, parses the reply and turns faults, HTTP errors and missing elements into SoapError,
 * returning the <Op>Result node. callForResult and callForInt build on call. SoapParam::write puts
 * each parameter into the envelope according to the type of its value.
 */
#include "SoapClient.h"

#include "NetDefaults.h"
#include "SoapError.h"
#include "SoapNumbers.h"

#include <QMutexLocker>
#include <QXmlStreamWriter>

namespace {

// Returns an empty string when neither the 1.1 faultstring nor a 1.2 Reason/Text is present.
QString faultText(const XmlNode& fault)
{
    // SOAP 1.1 keeps faultstring unqualified; tolerate a SOAP 1.2 Reason/Text too.
    QString text = fault.childText(QStringLiteral("faultstring")).trimmed();
    if (text.isEmpty())
        if (const XmlNode* reason = fault.child(QStringLiteral("Reason")))
            text = reason->childText(QStringLiteral("Text")).trimmed();
    return text;
}

// Accepts only an element named Envelope in the SOAP 1.1 namespace; any other root gives null,
// which call reports once faults and HTTP status have been checked.
const XmlNode* bodyOf(const XmlNode& envelope)
{
    if (envelope.name != QLatin1String("Envelope")
        || envelope.namespaceUri != SoapClient::envelopeNamespace())
        return nullptr;
    return envelope.child(QStringLiteral("Body"));
}

// All structural reply problems share one MalformedXml error whose message carries the specific
// reason.
[[noreturn]] void notSoap(const QString& why)
{
    throw SoapError(SoapError::Kind::MalformedXml,
                    QStringLiteral("服务器的应答不是有效的 SOAP 消息：%1").arg(why));
}

} // namespace

// The address is trimmed first, so one made only of spaces also falls back to the default host and
// path. For example, the SMS service with the flag set becomes host() +
// "/smsservice/Service.asmx?WSDL".
SoapClient::SoapClient(Service service, bool useWsdl, const QString& address,
                       std::shared_ptr<HttpTransport> transport)
    : m_service(std::move(service))
    , m_useWsdl(useWsdl)
    , m_address(address.trimmed().isEmpty() ? NetDefaults::address(m_service.defaultPath, useWsdl)
                                            : NetDefaults::withScheme(address.trimmed()))
    , m_transport(transport ? std::move(transport) : std::make_shared<HttpTransport>())
{}

QUrl SoapClient::endpoint() const
{
    // The lock is held across the WSDL fetch, so concurrent first calls wait for one fetch instead
    // of each making their own.
    QMutexLocker lock(&m_endpointMutex);
    if (m_endpoint)
        return *m_endpoint;
    const QUrl url(m_address);
    if (!m_useWsdl) {
        // Without the description flag the address itself is cached as the endpoint.
        m_endpoint = url;
        return url;
    }
    const HttpTransport::Reply reply = m_transport->get(url);
    // Only 2xx counts as success. On a throw nothing is cached, so the next call fetches the
    // description again.
    if (reply.status < 200 || reply.status > 299)
        throw SoapError(SoapError::Kind::HttpStatus,
                        QStringLiteral("无法取得服务描述 %1：HTTP %2").arg(m_address).arg(reply.status));
    // If the WSDL cannot be parsed or has no matching port, the exception leaves m_endpoint empty
    // and the lookup is retried on the next call.
    m_endpoint = endpointFromWsdl(reply.body, url, m_service.name, m_service.port);
    return *m_endpoint;
}

std::optional<XmlNode> SoapClient::call(const QString& operation, SoapParams params) const
{
    // This can throw before anything is posted, for example when the WSDL fetch fails.
    const QUrl url = endpoint();
    const HttpTransport::Headers headers{
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
            {QByteArrayLiteral("SOAPAction"), soapAction(operation)},
    };
    const HttpTransport::Reply reply = m_transport->post(url, envelope(operation, params), headers);
    const bool httpOk = reply.status >= 200 && reply.status <= 299;

    std::optional<XmlNode> envelopeNode;
    try {
        // The body is parsed whatever the HTTP status, because SOAP faults usually arrive with a
        // 500 status.
        envelopeNode = XmlNode::parse(reply.body);
    } catch (const SoapError&) {
        // An unparsable body under a non-2xx status is reported as the HTTP error, which says more
        // than the parse failure; under 2xx the parse error itself is rethrown.
        if (!httpOk)
            throw SoapError(
                    SoapError::Kind::HttpStatus,
                    QStringLiteral("服务器 %1 返回 HTTP 错误 %2").arg(url.toString()).arg(reply.status));
        throw;
    }
    const XmlNode* body = bodyOf(*envelopeNode);
    // A fault is checked before the status, so a 500 reply that carries a Fault reports the
    // server's fault text and also passes that text as its own field.
    if (body && !body->children.isEmpty() && body->children.first().name == QLatin1String("Fault")) {
        const QString text = faultText(body->children.first());
        throw SoapError(SoapError::Kind::Fault, QStringLiteral("服务器报告错误：%1").arg(text), text);
    }
    // A well-formed reply with an error status but no fault is still an error, even when it holds
    // a normal response.
    if (!httpOk)
        throw SoapError(SoapError::Kind::HttpStatus,
                        QStringLiteral("服务器 %1 返回 HTTP 错误 %2").arg(url.toString()).arg(reply.status));
    if (!body)
        notSoap(QStringLiteral("缺少 Envelope/Body"));
    const XmlNode* response = body->child(operation + QStringLiteral("Response"));
    if (!response)
        notSoap(QStringLiteral("缺少 %1Response").arg(operation));
    // The Result element is looked up by the operation name, for example SmsSend gives
    // SmsSendResponse/SmsSendResult.
    if (const XmlNode* result = response->child(operation + QStringLiteral("Result")))
        return *result;
    return std::nullopt;
}

XmlNode SoapClient::callForResult(const QString& operation, SoapParams params) const
{
    std::optional<XmlNode> result = call(operation, params);
    if (!result)
        notSoap(QStringLiteral("缺少 %1Result").arg(operation));
    return std::move(*result);
}

int SoapClient::callForInt(const QString& operation, SoapParams params) const
{
    // The element name is given to the number parser, so its error can name which field held bad
    // text.
    return SoapNumbers::toInt(callForResult(operation, params).text, operation + QStringLiteral("Result"));
}

QByteArray SoapClient::envelope(const QString& operation, SoapParams params)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    // Namespaces declared before the first element are put on Envelope, so the soap, xsi and xsd
    // prefixes are in scope for the whole document.
    w.writeNamespace(envelopeNamespace(), QStringLiteral("soap"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeStartElement(envelopeNamespace(), QStringLiteral("Envelope"));
    w.writeStartElement(envelopeNamespace(), QStringLiteral("Body"));
    w.writeStartElement(operation);
    // The operation element makes tempuri the default namespace, so the unprefixed parameter
    // elements written below inherit it, as document/literal requires.
    w.writeDefaultNamespace(targetNamespace());
    for (const SoapParam& param : params)
        param.write(w);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

QByteArray SoapClient::soapAction(const QString& operation)
{
    return '"' + (targetNamespace() + operation).toUtf8() + '"';
}

QUrl SoapClient::endpointFromWsdl(const QByteArray& wsdl, const QUrl& wsdlUrl, const QString& service,
                                  const QString& port)
{
    const XmlNode definitions = XmlNode::parse(wsdl);
    // Only the root's name is checked, so any root named definitions is accepted.
    if (definitions.name != QLatin1String("definitions"))
        throw SoapError(SoapError::Kind::MalformedXml,
                        QStringLiteral("%1 不是服务描述（WSDL）文档").arg(wsdlUrl.toString()));
    // Service and port are matched by their name attribute; the first port with a non-blank
    // location on a child named address wins.
    for (const XmlNode* s : definitions.all(QStringLiteral("service"))) {
        if (s->attributes.value(QLatin1String("name")) != service)
            continue;
        for (const XmlNode* p : s->all(QStringLiteral("port"))) {
            if (p->attributes.value(QLatin1String("name")) != port)
                continue;
            for (const XmlNode& a : p->children) {
                const QString location = a.attributes.value(QLatin1String("location")).toString().trimmed();
                if (a.name == QLatin1String("address") && !location.isEmpty())
                    return wsdlUrl.resolved(QUrl(location));
            }
        }
    }
    throw SoapError(
            SoapError::Kind::NoEndpoint,
            QStringLiteral("服务描述 %1 中没有服务 %2 的端口 %3").arg(wsdlUrl.toString(), service, port));
}

SoapParam::SoapParam(QString name, QString value)
    : m_name(std::move(name))
    , m_value(std::move(value))
{}

SoapParam::SoapParam(QString name, int value)
    : m_name(std::move(name))
    , m_value(value)
{}

SoapParam::SoapParam(QString name, bool value)
    : m_name(std::move(name))
    , m_value(value)
{}

SoapParam::SoapParam(QString name, QByteArray value)
    : m_name(std::move(name))
    , m_value(std::move(value))
{}

SoapParam::SoapParam(QString name, QStringList value)
    : m_name(std::move(name))
    , m_value(std::move(value))
{}

SoapParam::SoapParam(QString name, ContentWriter writeContent)
    : m_name(std::move(name))
    , m_value(std::move(writeContent))
{}

void SoapParam::write(QXmlStreamWriter& w) const
{
    struct Writer
    {
        QXmlStreamWriter& w;
        const QString& name;

        void operator()(const QString& value) const { w.writeTextElement(name, value); }
        void operator()(int value) const { w.writeTextElement(name, QString::number(value)); }
        void operator()(bool value) const
        {
            w.writeTextElement(name, value ? QStringLiteral("true") : QStringLiteral("false"));
        }
        void operator()(const QByteArray& value) const
        {
            // Bytes are sent as base64 text, the form an xsd base64Binary element expects.
            w.writeTextElement(name, QString::fromLatin1(value.toBase64()));
        }
        void operator()(const QStringList& items) const
        {
            w.writeStartElement(name);
            // Each item becomes a <string> child, the element name an ASMX ArrayOfString expects.
            for (const QString& item : items)
                w.writeTextElement(QStringLiteral("string"), item);
            w.writeEndElement();
        }
        void operator()(const ContentWriter& writeContent) const
        {
            w.writeStartElement(name);
            // An empty writer still gives an empty element, so the parameter is sent with no
            // children.
            if (writeContent)
                writeContent(w);
            w.writeEndElement();
        }
    };
    // The writer is picked by the value's type, so the constructor overload that was used decides
    // how the parameter is written.
    std::visit(Writer{w, m_name}, m_value);
}
