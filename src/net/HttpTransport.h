#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

// Synchronous HTTP for the web-service proxies. A call blocks its thread until the
// reply is complete, the time allowed has passed or the reply grows past the size cap;
// it never waits forever. Each thread uses its own QNetworkAccessManager, kept for the
// thread's life. Every call goes out once, on a connection of its own: a request
// the gateway may have acted on is never repeated behind the caller's back. Safe to
// share between threads: the settings are fixed once calls begin.
class HttpTransport
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Reply
    {
        int status = 0;
        QByteArray body;
    };

    // The timeout and host come from conf.ini [network] (see NetDefaults).
    HttpTransport();

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

    // Throws SoapError: Transport when nothing reached the server; Dropped, Timeout or
    // TooLarge when the request went out but no usable answer came back. An HTTP error status is not
    // thrown here: a SOAP fault arrives with status 500 and the caller reads it.
    Reply post(const QUrl& url, const QByteArray& body, const Headers& headers) const;
    Reply get(const QUrl& url) const;

    static constexpr qint64 defaultMaxReplyBytes = 4 * 1024 * 1024;

private:
    Reply send(const QUrl& url, const QByteArray* body, const Headers& headers) const;

    int m_timeoutMs;
    qint64 m_maxReplyBytes = defaultMaxReplyBytes;
};
