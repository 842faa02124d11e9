#include "HttpTransport.h"

#include "NetDefaults.h"
#include "SoapError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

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

    QNetworkAccessManager& manager = threadManager();
    QNetworkReply* reply = body ? manager.post(request, *body) : manager.get(request);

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
    if (error != QNetworkReply::NoError && result.status == 0)
        throw SoapError(SoapError::Kind::Transport,
                        QStringLiteral("无法连接服务器 %1：%2").arg(hostOf(url), errorText));
    if (result.body.size() > m_maxReplyBytes)
        throw SoapError(
                SoapError::Kind::TooLarge,
                QStringLiteral("服务器 %1 的应答过大（超过 %2 字节）").arg(hostOf(url)).arg(m_maxReplyBytes));
    return result;
}
