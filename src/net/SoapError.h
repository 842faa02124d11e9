#pragma once

#include <QString>
#include <exception>

// Every way a web-service call can fail. Callers catch it and show message(); a refused
// request is not an error (it comes back as a result code).
class SoapError : public std::exception
{
public:
    enum class Kind {
        Transport,    // no connection, refused, TLS/certificate failure: nothing reached the server
        Timeout,      // no complete reply within the time allowed
        Dropped,      // the connection closed after the request went out: it may have acted
        HttpStatus,   // an HTTP error status without a SOAP fault in the body
        Fault,        // a SOAP fault; detail() holds the fault string
        MalformedXml, // not well-formed, not a SOAP envelope, or a required element missing
        TooLarge,     // the reply passed the size cap
        OverLimit,    // the reply builds more than any reply needs: nesting, elements, items, text
        Dtd,          // the reply carries a DTD or entity declarations
        BadNumber,    // a number field holds text that is not a number
        NoEndpoint,   // the service description names no such service and port
    };

    SoapError(Kind kind, QString message, QString detail = {});

    Kind kind() const { return m_kind; }
    // The text for the user.
    const QString& message() const { return m_message; }
    // The fault string for faults, the offending text for BadNumber, else empty.
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QString m_detail;
    QByteArray m_utf8;
};
