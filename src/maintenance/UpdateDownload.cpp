/*
 * Runs the update download on its own thread. start() clears the outcome fields and launches
 * run(), which fetches the signature first, fetches the executable only if the signature arrived,
 * verifies the file and then stores the atomic state. cancel() may be called from another thread:
 * it raises the atomic flag and, under m_fetchMutex, cancels whichever HttpFetch is in hand. When
 * the thread ends, the handler on this object's thread joins it, drops it and emits finished().
 */
#include "UpdateDownload.h"

#include "HttpFetch.h"
#include "UpdateCheck.h"
#include "UpdateSignature.h"

#include <QFile>
#include <QMutexLocker>
#include <optional>

namespace {

// A status that marks the signature as not published, as opposed to a transfer that broke.
constexpr int httpNotFound = 404;

} // namespace

UpdateDownload::UpdateDownload(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{}

UpdateDownload::~UpdateDownload()
{
    // Cancelling first ends the current transfer at once, so the wait does not last a whole
    // download. The thread must be joined before the members it uses are destroyed.
    cancel();
    if (m_thread)
        m_thread->wait();
}

QString UpdateDownload::downloadPath(const QString& homePath)
{
    return homePath + QStringLiteral("/VelmoraCrm.tmp");
}

void UpdateDownload::start()
{
    // Only one thread runs at a time. m_thread stays set until the finished handler resets it, so
    // a second call meanwhile is ignored.
    if (m_thread)
        return;
    // Each run starts from a clean outcome, so a retry does not report the previous failure or
    // cancel.
    m_cancelRequested = false;
    m_failure = Failure::None;
    m_errorText.clear();
    m_state = State::Downloading;
    m_thread.reset(QThread::create([this] { run(); }));
    // Runs on this object's thread after run() returned. wait() makes sure the thread has fully
    // stopped before it is destroyed, and isRunning() is already false when finished() goes out.
    connect(m_thread.get(), &QThread::finished, this, [this] {
        m_thread->wait();
        m_thread.reset();
        Q_EMIT finished();
    });
    m_thread->start();
}

void UpdateDownload::cancel()
{
    // The flag is set before the lock is taken. A transfer that run() registers later sees the
    // flag under the same lock and is cancelled there.
    m_cancelRequested = true;
    QMutexLocker lock(&m_fetchMutex);
    if (m_fetch)
        m_fetch->cancel();
}

void UpdateDownload::run()
{
    Q_EMIT statusChanged(QStringLiteral("正在下载更新软件..."));
    const QString target = downloadPath(m_options.homePath);
    // Failure and text are written here before the state, which the window reads.
    // Whether the server answered that it has no such file.
    bool notPublished = false;
    // Runs one transfer and returns its body, or nullopt when it did not complete. Publishing the
    // transfer in m_fetch lets cancel() reach it, and the flag is rechecked to catch a cancel that
    // came before registration. notPublished reflects only the latest transfer.
    const auto fetch = [this, &notPublished](HttpFetch::Options options) {
        auto transfer = std::make_shared<HttpFetch>(std::move(options));
        {
            QMutexLocker lock(&m_fetchMutex);
            m_fetch = transfer;
            if (m_cancelRequested)
                transfer->cancel();
        }
        const HttpFetch::Outcome outcome =
                transfer->run([this](qint64 received, qint64 total) { Q_EMIT progress(received, total); });
        QMutexLocker lock(&m_fetchMutex);
        // Unregistered under the lock, so cancel() no longer reaches a finished transfer.
        // m_errorText keeps the reason of the last incomplete one.
        m_fetch.reset();
        if (outcome != HttpFetch::Outcome::Complete)
            m_errorText = transfer->errorText();
        notPublished = transfer->httpStatus() == httpNotFound;
        return outcome == HttpFetch::Outcome::Complete ? std::optional<QByteArray>(transfer->body())
                                                       : std::nullopt;
    };

    HttpFetch::Options signatureOptions;
    signatureOptions.url = UpdateCheck::fileUrl(m_options.updateAddress, signatureFileName());
    signatureOptions.timeoutMs = m_options.timeoutMs;
    signatureOptions.maxBytes = maxSignatureBytes;
    const std::optional<QByteArray> signature = fetch(signatureOptions);

    bool downloaded = false;
    // The executable is fetched only after its signature arrived, and it goes to target.
    if (signature) {
        HttpFetch::Options executableOptions;
        executableOptions.url = UpdateCheck::fileUrl(m_options.updateAddress, executableFileName());
        executableOptions.filePath = target;
        executableOptions.timeoutMs = m_options.timeoutMs;
        executableOptions.maxBytes = m_options.maxBytes;
        executableOptions.requireLength = true;
        downloaded = fetch(executableOptions).has_value();
    }

    // A cancel overrides every other outcome, even when both transfers completed, and whatever
    // reached target is removed.
    if (m_cancelRequested) {
        QFile::remove(target);
        m_failure = Failure::Cancelled;
        m_state = State::Failed;
        Q_EMIT statusChanged(QStringLiteral("已取消, 请关闭"));
        return;
    }
    // Branch order decides the failure. A 404 on the signature gives Verification. Any other
    // signature failure leaves downloaded false, which gives Network. Both files complete but the
    // check fails gives Verification.
    if (!signature && notPublished) {
        // An executable without a signature is never installed, whatever it is.
        m_failure = Failure::Verification;
        m_state = State::Failed;
    } else if (!downloaded) {
        m_failure = Failure::Network;
        m_state = State::Failed;
    } else if (!UpdateSignature::verifyFile(target, *signature, m_options.publicKey)) {
        QFile::remove(target);
        m_failure = Failure::Verification;
        m_state = State::Failed;
    } else {
        m_state = State::Downloaded;
    }
    Q_EMIT statusChanged(QStringLiteral("完毕"));
}
