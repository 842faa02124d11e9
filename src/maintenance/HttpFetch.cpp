/*
 * Performs one blocking GET on the calling thread. run() creates its own network manager and reply
 * and runs a local event loop until the reply finishes. Each chunk is either streamed into the
 * optional file or appended to the in-memory body. The first failure recorded wins and aborts the
 * reply; the final outcome is settled after the loop, and on any failure the file is removed and
 * the body cleared. cancel() sets an atomic flag and, under the mutex that guards the published
 * reply pointer, queues an abort onto the reply's thread.
 */
#include "HttpFetch.h"

#include <QEventLoop>
#include <QFile>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <optional>

namespace {

constexpr int httpOk = 200;

} // namespace

HttpFetch::HttpFetch(Options options)
    : m_options(std::move(options))
{}

void HttpFetch::cancel()
{
    m_cancelled = true;
    QMutexLocker lock(&m_replyMutex);
    if (m_reply)
        QMetaObject::invokeMethod(m_reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
}

HttpFetch::Outcome HttpFetch::run(const Progress& progress)
{
    m_body.clear();
    m_errorText.clear();
    m_httpStatus = 0;
    std::optional<QFile> file;
    if (!m_options.filePath.isEmpty()) {
        file.emplace(m_options.filePath);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_errorText = file->errorString();
            return Outcome::WriteError;
        }
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(m_options.url);
    request.setTransferTimeout(m_options.timeoutMs);
    // The announced length must be the length of what is stored.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    {
        QMutexLocker lock(&m_replyMutex);
        m_reply = reply;
    }
    std::optional<Outcome> failure;
    qint64 announced = -1;
    qint64 received = 0;
    // Only the first outcome is kept, so the abort's own network error or a later check cannot
    // overwrite the reason the transfer stopped.
    const auto record = [&](Outcome outcome, const QString& why) {
        if (!failure) {
            failure = outcome;
            m_errorText = why;
        }
    };
    const auto fail = [&](Outcome outcome, const QString& why) {
        record(outcome, why);
        reply->abort();
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        announced = length.isValid() ? length.toLongLong() : -1;
        if (m_options.maxBytes > 0 && announced > m_options.maxBytes)
            fail(Outcome::TooLarge, QStringLiteral("文件过大"));
        else if (progress)
            progress(0, announced);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (m_cancelled) {
            fail(Outcome::Cancelled, QString());
            return;
        }
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // A body that outgrows its announced length counts as too large, e.g. 1,500 bytes received
        // against an announced 1,000.
        if ((m_options.maxBytes > 0 && received > m_options.maxBytes)
            || (announced >= 0 && received > announced)) {
            fail(Outcome::TooLarge, QStringLiteral("文件过大"));
            return;
        }
        if (file) {
            if (file->write(chunk) != chunk.size()) {
                fail(Outcome::WriteError, file->errorString());
                return;
            }
        } else {
            m_body.append(chunk);
        }
        if (progress)
            progress(received, announced);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A cancel that arrived before the reply was published had nothing to abort, so the flag is
    // checked once more here.
    if (m_cancelled)
        fail(Outcome::Cancelled, QString());
    // A reply that has already finished would not emit finished again, and the loop would never
    // quit.
    if (!reply->isFinished())
        loop.exec();
    {
        QMutexLocker lock(&m_replyMutex);
        m_reply = nullptr;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_httpStatus = status;
    // Cancellation overrides any recorded outcome. Otherwise the first matching check records a
    // network error, then a status other than 200, then a length problem. Without an announced
    // length, requireLength alone decides; with one, the received count must equal it.
    if (m_cancelled)
        failure = Outcome::Cancelled;
    else if (!failure && reply->error() != QNetworkReply::NoError)
        record(Outcome::NetworkError, reply->errorString());
    else if (!failure && status != httpOk)
        record(Outcome::NetworkError, QStringLiteral("HTTP %1").arg(status));
    else if (!failure && (announced < 0 ? m_options.requireLength : received != announced))
        record(Outcome::SizeMismatch,
               QStringLiteral("收到 %1 字节，应为 %2 字节").arg(received).arg(announced));
    delete reply;

    if (file) {
        if (!failure && !file->flush())
            record(Outcome::WriteError, file->errorString());
        file->close();
        if (failure)
            file->remove();
    }
    if (failure)
        m_body.clear();
    return failure.value_or(Outcome::Complete);
}
