#pragma once

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>

class QNetworkReply;

// One HTTP GET, streamed into a file or collected in memory. run() blocks the thread it
// is called on with a network manager of its own, so it belongs on a worker thread;
// cancel() may be called from any thread and ends the transfer at once.
class HttpFetch
{
public:
    enum class Outcome {
        Complete,
        NetworkError, // no answer, a dropped connection, an HTTP error status, the timeout
        SizeMismatch, // the body does not have the announced length, or none was announced
        TooLarge,     // more than the allowed bytes
        Cancelled,
        WriteError, // the file could not be written
    };

    struct Options
    {
        QUrl url;
        // The file the body streams into; empty keeps the body in memory (body()).
        QString filePath;
        // The longest silence of the server.
        int timeoutMs = 30000;
        qint64 maxBytes = 0;
        // Whether a body without an announced length (or of another length) fails.
        bool requireLength = false;
    };

    using Progress = std::function<void(qint64 received, qint64 total)>;

    explicit HttpFetch(Options options);

    // On anything but Complete a file being written is removed again.
    Outcome run(const Progress& progress = {});
    void cancel();
    bool cancelled() const { return m_cancelled; }

    QByteArray body() const { return m_body; }
    QString errorText() const { return m_errorText; }
    // The server's HTTP status; 0 when no answer came.
    int httpStatus() const { return m_httpStatus; }

private:
    Options m_options;
    QByteArray m_body;
    QString m_errorText;
    int m_httpStatus = 0;
    std::atomic<bool> m_cancelled{false};
    QMutex m_replyMutex;
    QPointer<QNetworkReply> m_reply;
};
