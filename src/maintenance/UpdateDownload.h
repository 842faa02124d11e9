#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>

class HttpFetch;

// The download thread of the update: fetches the new executable's signature and then
// the executable itself, streamed into VelmoraCrm.tmp in the program home, and keeps the
// file only when the signature verifies against the update key. Its state is read by
// the window's timer; its texts and progress arrive as signals on this object's thread.
class UpdateDownload : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle = 0, Downloading = 1, Failed = 2, Downloaded = 3 };
    enum class Failure { None, Network, Verification, Cancelled };

    struct Options
    {
        QString homePath;
        QUrl updateAddress;
        QByteArray publicKey; // base64
        int timeoutMs = 30000;
        qint64 maxBytes = defaultMaxBytes;
    };

    explicit UpdateDownload(Options options, QObject* parent = nullptr);
    ~UpdateDownload() override;

    void start();
    // Asks the thread to stop; the transfer in hand ends at once.
    void cancel();

    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    Failure failure() const { return m_failure; }
    QString errorText() const { return m_errorText; }
    bool isRunning() const { return m_thread != nullptr; }

    static QString executableFileName() { return QStringLiteral("VelmoraCrm.rar"); }
    static QString signatureFileName() { return QStringLiteral("VelmoraCrm.rar.sig"); }
    // homePath + "/VelmoraCrm.tmp".
    static QString downloadPath(const QString& homePath);

    static constexpr qint64 defaultMaxBytes = 512LL * 1024 * 1024;
    static constexpr qint64 maxSignatureBytes = 4096;

Q_SIGNALS:
    void statusChanged(const QString& text);
    // total is -1 when the server announced no length.
    void progress(qint64 received, qint64 total);
    // The thread ended; state() is Downloaded or Failed.
    void finished();

private:
    void run();

    Options m_options;
    std::atomic<State> m_state{State::Idle};
    Failure m_failure = Failure::None;
    QString m_errorText;
    std::atomic<bool> m_cancelRequested{false};
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<HttpFetch> m_fetch;
    QMutex m_fetchMutex;
};
