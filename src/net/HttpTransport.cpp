#include "HttpTransport.h"

#include "NetDefaults.h"
#include "SoapError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace {

QNetworkAccessManager& threadManager()
{
    // The main thread's manager goes with the application object; thread storage
    // would free it only after the application is gone, which the manager dislikes.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        static QPointer<QNetworkAccessManager> mainManager;
        if (!mainManager)
            mainManager = new QNetworkAccessManager(app);
        return *mainManager;
    }
    static QThreadStorage<QNetworkAccessManager*> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(new QNetworkAccessManager);
    return *managers.localData();
}

// A request body that reads once and cannot be rewound.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray data)
        : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(m_data.size()) - m_read);
        memcpy(data, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

// Failures that happen before a byte of the request reaches the server.
bool nothingSent(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return true;
    default:
        return false;
    }
}

QString hostOf(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

HttpTransport::HttpTransport()
    : m_timeoutMs(NetDefaults::timeoutSeconds() * 1000)
{}

HttpTransport::Reply HttpTransport::post(const QUrl& url, const QByteArray& body,
                                         const Headers& headers) const
{
    return send(url, &body, headers);
}

HttpTransport::Reply HttpTransport::get(const QUrl& url) const
{
    return send(url, nullptr, {});
}

HttpTransport::Reply HttpTransport::send(const QUrl& url, const QByteArray* body,
                                         const Headers& headers) const
{
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw SoapError(SoapError::Kind::Transport,
                        QStringLiteral("服务器地址无效：%1").arg(url.toString(QUrl::RemoveUserInfo)));

    QNetworkRequest request(url);
    // Redirects would let a server move a credentialed POST elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (body) {
        // A POST may act on the server (SmsSend sends and charges), so it goes out at
        // most once. Qt sends a request again by itself when its connection closes
        // before the answer; a body that cannot be rewound makes it report the drop
        // instead. A fresh connection per call keeps a kept-alive one that the server
        // closed while idle from turning into such a drop.
        request.setRawHeader("Connection", "close");
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    } else {
        request.setRawHeader("Connection", "close");
    }

    QNetworkAccessManager& manager = threadManager();
    QNetworkReply* reply = nullptr;
    if (body) {
        auto* upload = new OneShotBody(*body);
        reply = manager.post(request, upload);
        upload->setParent(reply);
    } else {
        reply = manager.get(request);
    }

    enum class Stop { None, Timeout, TooLarge } stop = Stop::None;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        stop = Stop::Timeout;
        reply->abort();
    });
    const auto checkSize = [&] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (stop == Stop::None
            && (announced > m_maxReplyBytes || reply->bytesAvailable() > m_maxReplyBytes)) {
            stop = Stop::TooLarge;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    if (stop == Stop::None)
        result.body = reply->readAll();
    reply->deleteLater();

    switch (stop) {
    case Stop::Timeout:
        throw SoapError(
                SoapError::Kind::Timeout,
                QStringLiteral("服务器 %1 在 %2 秒内没有应答").arg(hostOf(url)).arg(m_timeoutMs / 1000.0));
    case Stop::TooLarge:
        throw SoapError(
                SoapError::Kind::TooLarge,
                QStringLiteral("服务器 %1 的应答过大（超过 %2 字节）").arg(hostOf(url)).arg(m_maxReplyBytes));
    case Stop::None:
        break;
    }
    // An HTTP error status still carries a body worth reading (a SOAP fault); only
    // failures without any HTTP answer are transport errors.
    if (error != QNetworkReply::NoError && result.status == 0) {
        if (nothingSent(error))
            throw SoapError(SoapError::Kind::Transport,
                            QStringLiteral("无法连接服务器 %1：%2").arg(hostOf(url), errorText));
        throw SoapError(SoapError::Kind::Dropped,
                        QStringLiteral("服务器 %1 收到请求后未应答就断开了连接").arg(hostOf(url)));
    }
    if (result.body.size() > m_maxReplyBytes)
        throw SoapError(
                SoapError::Kind::TooLarge,
                QStringLiteral("服务器 %1 的应答过大（超过 %2 字节）").arg(hostOf(url)).arg(m_maxReplyBytes));
    return result;
}
