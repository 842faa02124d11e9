/*
 * Keeps gateway messages in a file with one JSON object per line, guarded by a sibling ".lock"
 * file. append and drain each hold the lock for all of their file work. append adds lines at the
 * end. drain reads every line, hands each one to the caller's store function, and keeps only
 * refused and unreadable lines; it deletes the file when none remain.
 */
#include "IncomingSpool.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

namespace {

// Waits up to ten seconds for the lock, then gives up.
constexpr int lockWaitMs = 10000;

QByteArray lineOf(const stRecvSms& message)
{
    const QJsonObject o{{QStringLiteral("fromtel"), message.fromtel},
                        {QStringLiteral("smsmsg"), message.smsmsg},
                        {QStringLiteral("recvtime"), message.recvtime}};
    // Compact JSON escapes line breaks inside the text, so each message stays on one line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

IncomingSpool::IncomingSpool(QString path)
    : m_path(std::move(path))
{}

QString IncomingSpool::pathIn(const QString& homePath)
{
    return QDir(homePath).filePath(QStringLiteral("recvsms.spool"));
}

bool IncomingSpool::append(const ArrayOfStRecvSms& messages, QString* error) const
{
    if (messages.isEmpty())
        return true;
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // When the lock cannot be had, nothing is written and the error names the spool path.
    if (!lock.tryLock(lockWaitMs)) {
        if (error)
            *error = QStringLiteral("暂存文件 %1 被占用").arg(m_path);
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray lines;
    for (const stRecvSms& m : messages)
        lines += lineOf(m);
    // All lines are written in one call, and flush pushes them to the file before the lock is
    // released.
    if (file.write(lines) != lines.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

ArrayOfStRecvSms IncomingSpool::drain(const std::function<bool(const stRecvSms&)>& store) const
{
    if (!QFile::exists(m_path))
        return {};
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWaitMs))
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting after the final newline leaves an empty last element, which is skipped below.
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();

    ArrayOfStRecvSms stored;
    QByteArray kept;
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // A line that does not parse as a JSON object, and also a literal "{}", is kept unchanged.
        if (o.isEmpty()) {
            // Not ours to judge: a damaged line stays for someone to look at.
            kept += line + '\n';
            continue;
        }
        const stRecvSms message{o.value(QStringLiteral("fromtel")).toString(),
                                o.value(QStringLiteral("smsmsg")).toString(),
                                o.value(QStringLiteral("recvtime")).toString()};
        if (store(message))
            stored.append(message);
        else
            kept += line + '\n';
    }
    // When nothing was stored, the file is left untouched, including any lines that were kept.
    if (stored.isEmpty())
        return stored;
    if (kept.isEmpty()) {
        QFile::remove(m_path);
        return stored;
    }
    // QSaveFile writes to a temporary file and replaces the spool only on commit. If the rewrite
    // fails, the old file stays whole.
    QSaveFile rewrite(m_path);
    if (rewrite.open(QIODevice::WriteOnly)) {
        rewrite.write(kept);
        rewrite.commit();
    }
    return stored;
}
