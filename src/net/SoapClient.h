#pragma once

#include "HttpTransport.h"
#include "XmlNode.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <variant>

class QXmlStreamWriter;

// One parameter element of a request: its XML name and its value. A QStringList is an
// ArrayOfString; a writer fills the element's children (an array of records).
class SoapParam
{
public:
    using ContentWriter = std::function<void(QXmlStreamWriter&)>;

    SoapParam(QString name, QString value);
    SoapParam(QString name, int value);
    SoapParam(QString name, bool value);
    SoapParam(QString name, QByteArray value); // base64Binary
    SoapParam(QString name, QStringList value);
    SoapParam(QString name, ContentWriter writeContent);
    // A bare C string would silently become a bool.
    SoapParam(QString name, const char* value) = delete;

    void write(QXmlStreamWriter& w) const;

private:
    QString m_name;
    std::variant<QString, int, bool, QByteArray, QStringList, ContentWriter> m_value;
};

using SoapParams = std::initializer_list<SoapParam>;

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

    // An empty address means the service's default path on the default host. Without a
    // transport a new one is made.
    SoapClient(Service service, bool useWsdl, const QString& address,
               std::shared_ptr<HttpTransport> transport);

    const QString& address() const { return m_address; }

    // The endpoint, fetching the description first when needed. Throws SoapError.
    QUrl endpoint() const;

    // Sends the operation and returns its <Op>Result element, or nullopt when the reply
    // has none (ASMX leaves out a null result). Throws SoapError.
    std::optional<XmlNode> call(const QString& operation, SoapParams params) const;
    // The same for results that cannot be null (numbers, records): a missing
    // <Op>Result throws MalformedXml.
    XmlNode callForResult(const QString& operation, SoapParams params) const;
    // <Op>Result as a 32-bit integer; text that is not a number throws BadNumber.
    int callForInt(const QString& operation, SoapParams params) const;

    // The request body of one operation.
    static QByteArray envelope(const QString& operation, SoapParams params);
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
