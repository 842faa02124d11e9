/*
 * Checks IniFile writes against what the file held before. The harness splits the input into file
 * bytes plus a section, key and value, writes the bytes to a temporary file, and records every
 * value the file means. It then writes once and reloads the file from disk. The written value must
 * read back unchanged, every other key must keep its value, and no new key may appear. Inputs the
 * profile format cannot store as given are still written, so faults in the write path show up, but
 * their result is not compared.
 */
#include "FuzzTargets.h"
#include "util/IniFile.h"

#include <QFile>
#include <QMap>
#include <QPair>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

// Input: the file's bytes, then three NUL-separated UTF-8 fields at the end: section,
// key and value of the write.
struct Input
{
    QByteArray file;
    QString section;
    QString key;
    QString value;
};

// Finds the last three NULs from the end, so the file part may itself hold NULs. For
// "a=b\0S\0K\0V", third is 7, second 5 and first 3, giving file "a=b", section "S", key "K" and
// value "V". With fewer than three NULs, or a NUL at offset 0 before the last two, first stays -1
// and the input is skipped.
bool splitInput(const uint8_t* data, size_t size, Input& input)
{
    const QByteArray all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype third = all.lastIndexOf('\0');
    const qsizetype second = third > 0 ? all.lastIndexOf('\0', third - 1) : -1;
    const qsizetype first = second > 0 ? all.lastIndexOf('\0', second - 1) : -1;
    if (first < 0)
        return false;
    input.file = all.left(first);
    input.section = QString::fromUtf8(all.mid(first + 1, second - first - 1));
    input.key = QString::fromUtf8(all.mid(second + 1, third - second - 1));
    input.value = QString::fromUtf8(all.mid(third + 1));
    return true;
}

// Rejects surrounding whitespace, control characters, DEL and U+FFFD. U+FFFD is what fromUtf8
// leaves for undecodable bytes, so those texts are rejected too.
bool plain(const QString& text)
{
    if (text != text.trimmed())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

bool ascii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}

// Stateless, so an incomplete sequence at the end of the bytes counts as an error rather than
// being held back.
bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return !utf8.hasError();
}

// What an ini file means: every value as readString finds it, by lower-cased section
// and key.
using Meaning = QMap<QPair<QString, QString>, QString>;

// Names are lower-cased, so two keys that differ only in case collapse into one entry, and insert
// keeps the later reading.
Meaning meaningOf(const IniFile& ini)
{
    Meaning meaning;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            meaning.insert({section.toLower(), key.toLower()}, ini.readString(section, key));
    return meaning;
}

// What the profile API can store as it is: names that parse back as names, a value
// that parses back as itself. Text beyond ASCII is held only by a file that is UTF-8.
bool writable(const Input& input)
{
    if (input.section.isEmpty() || input.key.isEmpty())
        return false;
    if (!plain(input.section) || !plain(input.key) || !plain(input.value))
        return false;
    if (input.section.contains(u']') || input.section.contains(u'['))
        return false;
    if (input.key.contains(u'=') || input.key.contains(u'[') || input.key.contains(u']')
        || input.key.startsWith(u';'))
        return false;
    // Pure ASCII names and values are storable in any file; otherwise the file must already be
    // valid UTF-8.
    const bool allAscii = ascii(input.section) && ascii(input.key) && ascii(input.value);
    return allAscii || isUtf8(input.file);
}

QString show(const QString& text)
{
    // Percent-encodes everything outside the unreserved set except space, brackets, '=' and ';',
    // so control bytes and non-ASCII text show up unambiguously in a complaint.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(" []=;"));
}

} // namespace

QString FuzzTargets::ini(const uint8_t* data, size_t size)
{
    Input input;
    if (!splitInput(data, size, input))
        return {};
    // Created once per process; each run truncates the same file instead of making a new
    // directory.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        // The inner scope closes the file, flushing the bytes before IniFile reads the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1").arg(path);
        file.write(input.file);
    }

    IniFile ini(path);
    Meaning before = meaningOf(ini);
    // A failed write is a complaint even for input that is not writable; only the read-back checks
    // below depend on writable().
    if (!ini.writeString(input.section, input.key, input.value))
        return QStringLiteral("the write to %1 failed").arg(path);
    if (!writable(input))
        return {};

    const IniFile reread(path);
    const QString got = reread.readString(input.section, input.key, QStringLiteral("<missing>"));
    if (got != input.value)
        return QStringLiteral("[%1] %2 was written as \"%3\" and reads back as \"%4\"")
                .arg(show(input.section), show(input.key), show(input.value), show(got));
    const Meaning after = meaningOf(reread);
    // The written key is dropped, so the loop compares only untouched keys, reading each by its
    // lower-cased names.
    before.remove({input.section.toLower(), input.key.toLower()});
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString now = reread.readString(it.key().first, it.key().second, QStringLiteral("<missing>"));
        if (now != it.value())
            return QStringLiteral("writing [%1] %2 changed [%3] %4 from \"%5\" to \"%6\"")
                    .arg(show(input.section), show(input.key), show(it.key().first), show(it.key().second),
                         show(it.value()), show(now));
    }
    // Any key present after the write that was neither there before nor the written one is an
    // unwanted addition.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()) && it.key() != qMakePair(input.section.toLower(), input.key.toLower()))
            return QStringLiteral("writing [%1] %2 made [%3] %4 appear")
                    .arg(show(input.section), show(input.key), show(it.key().first), show(it.key().second));
    return {};
}
