#pragma once

#include "HttpTransport.h"
#include "XmlNode.h"

#include <QMutex>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QXmlStreamWriter;

// SOAP 1.1 document/literal calls to one ASMX-style service. With the description flag
// the address is the WSDL document: it is fetched when the first call needs the
// endpoint, the named service and port select the endpoint, and the endpoint is kept
// for later calls. Without the flag the address is the endpoint. Creating a client
// sends nothing. Calls are synchronous and may come from several threads at once.
class SoapClient
{
public:
    static QString targetNamespace() { return QStringLiteral("http://tempuri.org/"); }
    static QString envelopeNamespace() { return QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"); }

    struct Service
    {
        QString name;        // "SmsService"
        QString port;        // "SmsServiceSoap"
        QString defaultPath; // used on the default host when the address is empty
    };

    using ParamWriter = std::function<void(QXmlStreamWriter&)>;

    // An empty address means the service's default path on the default host. Without a
    // transport a new one is made.
    SoapClient(Service service, bool useWsdl, const QString& address,
               std::shared_ptr<HttpTransport> transport);

    const QString& address() const { return m_address; }

    // The endpoint, fetching the description first when needed. Throws SoapError.
    QUrl endpoint() const;

    // Sends the operation and returns its <Op>Result element, or nullopt when the reply
    // has none (ASMX leaves out a null result). Throws SoapError.
    std::optional<XmlNode> call(const QString& operation, const ParamWriter& writeParams) const;

    // The request body of one operation.
    static QByteArray envelope(const QString& operation, const ParamWriter& writeParams);
    // The value of the SOAPAction header (quoted, as SOAP 1.1 wants it).
    static QByteArray soapAction(const QString& operation);
    // The soap:address of the named service and port, resolved against the WSDL's own
    // URL. Throws SoapError (NoEndpoint, MalformedXml, Dtd).
    static QUrl endpointFromWsdl(const QByteArray& wsdl, const QUrl& wsdlUrl, const QString& service,
                                 const QString& port);

private:
    Service m_service;
    bool m_useWsdl;
    QString m_address;
    std::shared_ptr<HttpTransport> m_transport;
    mutable QMutex m_endpointMutex;
    mutable std::optional<QUrl> m_endpoint;
};

// Writers of parameter elements; names are the parameters' XML names.
namespace SoapWrite {
void string(QXmlStreamWriter& w, const QString& name, const QString& value);
void integer(QXmlStreamWriter& w, const QString& name, int value);
void boolean(QXmlStreamWriter& w, const QString& name, bool value);
void bytes(QXmlStreamWriter& w, const QString& name, const QByteArray& value);
// ArrayOfString: one <string> element per item.
void stringArray(QXmlStreamWriter& w, const QString& name, const QStringList& items);
} // namespace SoapWrite
