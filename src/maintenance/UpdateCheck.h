#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>
#include <memory>
#include <optional>

class HttpFetch;

// Asks the update server for the version of its newest executable: fetches
// "version.txt" below the update address on a thread of its own, keeps it as
// version.txt in the program home and compares its first line with the running version.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        UpToDate,
        UpdateOffered,
        NetworkError,
        // The file came, but is not a version file.
        UnreadableVersion,
    };

    struct Result
    {
        Outcome outcome = Outcome::NetworkError;
        QString serverVersion;
        QString errorText;
    };

    UpdateCheck(QString homePath, QUrl updateAddress, QString runningVersion, int timeoutMs,
                QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Starts the check; finished() follows once, on this object's thread.
    void start();
    bool isRunning() const { return m_thread != nullptr; }

    // The version text of a version file: its first line, trimmed. The file may end
    // there or go on with one whole number; anything else makes it unreadable.
    static std::optional<QString> parseVersionFile(const QByteArray& content);
    // Any difference but letter case counts as another version, older ones included.
    static bool isSameVersion(const QString& serverVersion, const QString& runningVersion);
    // The address of a file below the update address, which need not end with "/".
    static QUrl fileUrl(const QUrl& updateAddress, const QString& fileName);

    static constexpr qint64 maxVersionFileBytes = 64 * 1024;

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void finished(const UpdateCheck::Result& result);

private:
    Result fetch(HttpFetch& fetch);

    QString m_homePath;
    QUrl m_updateAddress;
    QString m_runningVersion;
    int m_timeoutMs;
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<HttpFetch> m_fetch;
};
