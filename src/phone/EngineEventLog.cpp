/*
 * Keeps the engine's event rows as a capped table model and, for device events, also appends a
 * semicolon-separated line to the gateway log file. The public add functions take the time at the
 * call and, when called from another thread, queue the real work onto the model's own thread, so
 * rows and file writes happen on that thread only. Device events also decide whether the event-log
 * group is shown. A failing log path is replaced in the settings by the default one. Every row
 * goes through appendRow, which trims to the cap and then emits rowAdded.
 */
#include "phone/EngineEventLog.h"

#include "phone/SmsServerSettings.h"
#include "util/Clock.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// At most max bytes of UTF-8, never cutting a character in two.
QByteArray utf8Prefix(const QString& text, int max)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= max)
        return bytes;
    // Starts at the first dropped byte and steps back while it is a continuation byte (10xxxxxx),
    // so the cut lands on a character start; e.g. "aé" is 61 C3 A9, and with max 2 byte 2 is A9,
    // so the cut moves to 1 and only "a" is kept.
    int cut = max;
    while (cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

} // namespace

EngineEventLog::EngineEventLog(SmsServerSettings& settings, QObject* parent)
    : CappedTableModel(parent)
    , m_settings(settings)
{
    // A settings file that could not be read becomes the first row, with an empty device caption.
    const QString problem = m_settings.problem();
    if (!problem.isEmpty())
        appendRow({QString(), Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), problem});
}

void EngineEventLog::addDeviceEvent(int slot, const QString& text)
{
    // The time is taken before any queuing, so a row made later on the log's thread still shows
    // when the event happened.
    const QDateTime when = Clock::now();
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, slot, text, when] { deviceEventAt(slot, text, when); });
        return;
    }
    deviceEventAt(slot, text, when);
}

void EngineEventLog::addNetworkEvent(int sendingMethod, const QString& text, int code,
                                     const QString& resultText)
{
    const QDateTime when = Clock::now();
    const QString line = networkEventText(sendingMethod, text, code, resultText);
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, line, when] { networkEventAt(line, when); });
        return;
    }
    networkEventAt(line, when);
}

QString EngineEventLog::networkEventText(int sendingMethod, const QString& text, int code,
                                         const QString& resultText)
{
    // Method 1: text "X", code 5 and result "R" give "X  5 R", and code 0 gives "X  R". Method 2
    // joins text and result directly. Any other method yields an empty text, which is still added
    // as a row.
    switch (sendingMethod) {
    case 1:
        return text + QStringLiteral("  ")
               + (code != 0 ? QString::number(code) + QLatin1Char(' ') : QString()) + resultText;
    case 2:
        return text + resultText;
    default:
        return {};
    }
}

void EngineEventLog::deviceEventAt(int slot, const QString& text, const QDateTime& when)
{
    const QString file = m_settings.gatewayLog();
    // With the gateway log off or unnamed, the event is dropped entirely (no row, no file line)
    // and the group is hidden.
    if (!m_settings.useGatewayLog() || file.isEmpty()) {
        setGroupVisible(false);
        return;
    }
    setGroupVisible(true);
    const QString port = slot == NoDevice ? QString() : m_settings.port(slot);
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    appendRow({port, stamp, text});

    const QByteArray line = when.toString(QStringLiteral("yyyy-MM-dd")).toUtf8() + ';'
                            + when.toString(QStringLiteral("hh:mm:ss")).toUtf8() + ';' + port.toUtf8() + ';'
                            + utf8Prefix(text, 255) + "\r\n";
    // On failure the default path replaces the configured one in the settings for good, and the
    // line is tried there once; only a second failure adds an error row.
    FileResult result = appendToFile(file, line);
    if (result == FileResult::Failed) {
        const QString fallback = SmsServerSettings::defaultGatewayLog();
        m_settings.setGatewayLog(fallback);
        result = appendToFile(fallback, line);
        if (result == FileResult::Failed)
            appendRow({QString(), stamp, QStringLiteral("写入主日志文件出错")});
    }
    // Reported once per path through m_refusedPaths; after a fallback, the path named is the
    // default one now held in the settings.
    if (result == FileResult::NotAFile) {
        const QString refused = m_settings.gatewayLog();
        if (!m_refusedPaths.contains(refused)) {
            m_refusedPaths.insert(refused);
            appendRow({QString(), stamp, notAFileText(refused)});
        }
    }
}

QString EngineEventLog::notAFileText(const QString& path)
{
    return QStringLiteral("日志文件 %1 不是普通文件（管道或设备），事件不写入任何文件")
            .arg(QDir::toNativeSeparators(path));
}

void EngineEventLog::networkEventAt(const QString& text, const QDateTime& when)
{
    setGroupVisible(true);
    appendRow({QStringLiteral("网络"), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), text});
}

void EngineEventLog::setGroupVisible(bool visible)
{
    if (m_groupVisible == visible)
        return;
    m_groupVisible = visible;
    Q_EMIT groupVisibleChanged(visible);
}

void EngineEventLog::appendRow(const Row& row)
{
    appendCapped(row);
    Q_EMIT rowAdded(row);
}

EngineEventLog::FileResult EngineEventLog::appendToFile(const QString& path, const QByteArray& line)
{
    // Without O_NONBLOCK, opening a FIFO that nobody reads waits for a reader forever;
    // with it the open fails at once (ENXIO) and a device cannot stall the write.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    // ENXIO here means a FIFO with no reader; it counts as a refused path rather than a failure,
    // so no fallback is tried.
    if (fd < 0)
        return errno == ENXIO ? FileResult::NotAFile : FileResult::Failed;
    struct stat info = {};
    // A FIFO that has a reader, or a device, opens without error, so the file type is checked on
    // the open descriptor.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileResult::NotAFile;
    }
    qsizetype written = 0;
    // Partial writes continue where they stopped and EINTR retries; a zero or failed write ends
    // the loop, and only a complete line counts as Written.
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    return written == line.size() ? FileResult::Written : FileResult::Failed;
}

int EngineEventLog::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant EngineEventLog::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const Row& row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return row.caption;
    case 1:
        return row.dateTime;
    case 2:
        return row.text;
    default:
        return {};
    }
}

QVariant EngineEventLog::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("设备");
    case 1:
        return QStringLiteral("日期/时间");
    case 2:
        return QStringLiteral("事件");
    default:
        return {};
    }
}
