/*
 * Runs one update check on a QThread created by start(). The worker thread fetches version.txt
 * below the update address into memory, capped at maxVersionFileBytes, saves the body into the
 * program home and parses its first line. The Result reaches the finished handler through a shared
 * pointer. That handler runs on this object's thread, joins the thread, drops the thread and the
 * fetch, and emits finished. The destructor cancels a running fetch and waits for the thread.
 */
#include "UpdateCheck.h"

#include "HttpFetch.h"

#include <QSaveFile>

UpdateCheck::UpdateCheck(QString homePath, QUrl updateAddress, QString runningVersion, int timeoutMs,
                         QObject* parent)
    : QObject(parent)
    , m_homePath(std::move(homePath))
    , m_updateAddress(std::move(updateAddress))
    , m_runningVersion(std::move(runningVersion))
    , m_timeoutMs(timeoutMs)
{}

UpdateCheck::~UpdateCheck()
{
    if (m_fetch)
        m_fetch->cancel();
    if (m_thread)
        m_thread->wait();
}

QUrl UpdateCheck::fileUrl(const QUrl& updateAddress, const QString& fileName)
{
    QUrl base = updateAddress;
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    return base.resolved(QUrl(fileName));
}

std::optional<QString> UpdateCheck::parseVersionFile(const QByteArray& content)
{
    const QString text = QString::fromUtf8(content);
    // lineEnd is -1 for a file without a newline, and left(-1) returns the whole text.
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString version = text.left(lineEnd).trimmed();
    if (version.isEmpty())
        return std::nullopt;
    if (lineEnd >= 0) {
        const QString rest = text.mid(lineEnd + 1).simplified();
        bool ok = true;
        // Only the first word after the version line is tested, e.g. "1.2.3\n4096" passes while
        // "1.2.3\nabc" is unreadable.
        if (!rest.isEmpty())
            rest.section(u' ', 0, 0).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return version;
}

bool UpdateCheck::isSameVersion(const QString& serverVersion, const QString& runningVersion)
{
    return serverVersion.compare(runningVersion, Qt::CaseInsensitive) == 0;
}

void UpdateCheck::start()
{
    if (m_thread)
        return;
    HttpFetch::Options options;
    options.url = fileUrl(m_updateAddress, QStringLiteral("version.txt"));
    options.timeoutMs = m_timeoutMs;
    options.maxBytes = maxVersionFileBytes;
    m_fetch = std::make_shared<HttpFetch>(options);
    auto result = std::make_shared<Result>();
    m_thread.reset(QThread::create([this, fetch = m_fetch, result] { *result = this->fetch(*fetch); }));
    connect(m_thread.get(), &QThread::finished, this, [this, result] {
        m_thread->wait();
        m_thread.reset();
        m_fetch.reset();
        Q_EMIT finished(*result);
    });
    m_thread->start();
}

UpdateCheck::Result UpdateCheck::fetch(HttpFetch& fetch)
{
    Result result;
    const HttpFetch::Outcome outcome =
            fetch.run([this](qint64 received, qint64 total) { Q_EMIT progress(received, total); });
    if (outcome != HttpFetch::Outcome::Complete) {
        result.outcome = Outcome::NetworkError;
        result.errorText = fetch.errorText();
        return result;
    }
    const QByteArray content = fetch.body();
    // The program home's version.txt then names the newest version until the next start.
    QSaveFile versionFile(m_homePath + QStringLiteral("/version.txt"));
    // The body is saved even when it later proves unreadable; QSaveFile replaces the old file only
    // on commit.
    if (versionFile.open(QIODevice::WriteOnly) && versionFile.write(content) == content.size())
        versionFile.commit();
    const std::optional<QString> version = parseVersionFile(content);
    if (!version) {
        result.outcome = Outcome::UnreadableVersion;
        return result;
    }
    result.serverVersion = *version;
    result.outcome = isSameVersion(*version, m_runningVersion) ? Outcome::UpToDate : Outcome::UpdateOffered;
    return result;
}
