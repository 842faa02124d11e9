/*
 * Holds a list of numbers backed by an optional text file. load replaces the list with the file's
 * non-blank, trimmed lines. appendIfNew and prepend change the list in memory only, and save trims
 * it to kept entries and then rewrites the file.
 */
#include "NumberHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

NumberHistory::NumberHistory(QString path)
    : m_path(std::move(path))
{}

void NumberHistory::load()
{
    m_entries.clear();
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Each line is trimmed before it is kept, so a "\r" left by CRLF files is removed along with
    // spaces.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            m_entries.append(line.trimmed());
}

bool NumberHistory::save(QString* error)
{
    // The cut to kept entries also applies to a memory-only list, so with 25 entries only the
    // first 20 remain even when there is no path.
    if (m_entries.size() > kept)
        m_entries.resize(kept);
    if (m_path.isEmpty())
        return true;
    // Missing parent folders are created first, because QSaveFile cannot open a file in a folder
    // that does not exist.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    for (const QString& entry : std::as_const(m_entries))
        file.write(entry.toUtf8() + '\n');
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file untouched.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void NumberHistory::appendIfNew(const QString& number)
{
    const QString trimmed = number.trimmed();
    if (!trimmed.isEmpty() && !m_entries.contains(trimmed))
        m_entries.append(trimmed);
}

void NumberHistory::prepend(const QString& number)
{
    m_entries.prepend(number);
}
