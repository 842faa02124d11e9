/*
 * Keeps an ini file as a vector of Line records, one per physical line with its own terminator,
 * plus two hashes from lower-cased names to the first matching line index. reload() stats and
 * reads the file, picks its encoding and newline, and parse() splits it into lines. Each write
 * edits m_lines in place; save() then rebuilds the index, re-encodes the whole text and replaces
 * the file through QSaveFile, and if that fails the write restores the old lines. m_stamp and
 * m_recentlyChanged are set by reload() and save(), and let reloadIfChanged() skip the read while
 * the file on disk matches what was last seen.
 */
#include "IniFile.h"

#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace {

// Returns the text between the leading "[" and the first "]", trimmed, so "[ Main ] ; note" gives
// "Main"; a line with no "]" after position 0 gives an empty string.
QString sectionOf(const QString& trimmed)
{
    if (trimmed.startsWith(u'[')) {
        const int close = trimmed.indexOf(u']');
        if (close > 0)
            return trimmed.mid(1, close - 1).trimmed();
    }
    return {};
}

// Uses the same test as sectionOf, so a header may carry text after its "]", and "[]" counts as
// the header of the empty section.
bool isSectionHeader(const QString& trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.indexOf(u']') > 0;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// A parsed name cannot contain a line break, so joining with one gives each section and key pair
// its own index entry.
QString indexKey(const QString& lowerSection, const QString& lowerKey)
{
    return lowerSection + u'\n' + lowerKey;
}

// Longer than the coarsest timestamp of the file systems in use (FAT keeps 2 s).
constexpr qint64 settleNs = 2'000'000'000;

// Wall-clock time in nanoseconds, on the same scale as the st_mtim values stampOf reads, so the
// two can be subtracted.
qint64 nowNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    // The object is usable straight after construction: status, encoding and lines come from this
    // first read.
    reload();
}

// A missing path or a failed stat yields a default Stamp with exists false, so two absent files
// compare equal and nothing is re-read until the file appears.
IniFile::Stamp IniFile::stampOf(const QString& path)
{
    Stamp stamp;
    struct stat info = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<quint64>(info.st_dev);
    stamp.inode = static_cast<quint64>(info.st_ino);
    stamp.size = static_cast<qint64>(info.st_size);
    // Seconds and nanoseconds are folded into one count, so a change within the same second still
    // differs on file systems that record finer times.
    stamp.modifiedNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

// UTF-8 is tried first with a strict decode, then GBK. If both fail, Latin-1 maps every byte to
// one character and back, so any file can be read and rewritten byte for byte.
QString IniFile::decode(const QByteArray& bytes, Encoding* encoding)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8.decode(bytes);
    if (!utf8.hasError()) {
        *encoding = Encoding::Utf8;
        return content;
    }
    if (const auto gbk = TextCodec::fromGbk(bytes)) {
        *encoding = Encoding::Gbk;
        return *gbk;
    }
    *encoding = Encoding::Bytes;
    return QString::fromLatin1(bytes);
}

// The inverse of decode for each encoding. Bytes only round-trips characters below U+0100, which
// save() verifies by decoding the result again.
QByteArray IniFile::encode(const QString& content, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Gbk:
        return TextCodec::toGbk(content);
    case Encoding::Bytes:
        return content.toLatin1();
    case Encoding::Utf8:
        break;
    }
    return content.toUtf8();
}

// Every field is reset first, so a failed read leaves an empty object that refuses writes rather
// than stale lines.
void IniFile::reload()
{
    m_lines.clear();
    m_encoding = Encoding::Utf8;
    m_newline = QStringLiteral("\r\n");
    m_status = Status::Read;
    m_readError.clear();
    m_stamp = stampOf(m_path);
    // A file modified, say, 0.5 s before this read counts as unsettled, so reloadIfChanged()
    // re-reads on every call until the file is settleNs old.
    m_recentlyChanged = m_stamp.exists && nowNs() - m_stamp.modifiedNs < settleNs;

    QByteArray bytes;
    struct stat info = {};
    // A second stat supplies st_mode and errno. ENOENT or ENOTDIR means the file is simply
    // missing, which stays Read with no lines; any other error marks it Unreadable.
    if (!m_path.isEmpty() && ::stat(QFile::encodeName(m_path).constData(), &info) != 0 && errno != ENOENT
        && errno != ENOTDIR) {
        // It may well exist; what cannot be seen must not be replaced.
        m_status = Status::Unreadable;
        m_readError = QString::fromLocal8Bit(std::strerror(errno));
    } else if (m_stamp.exists) {
        // Opening a FIFO for reading would wait for a writer forever.
        if (!S_ISREG(info.st_mode)) {
            m_status = Status::NotAFile;
        } else if (m_stamp.size > maxFileSize) {
            m_status = Status::TooLarge;
        } else {
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly)) {
                m_status = Status::Unreadable;
                m_readError = file.errorString();
            } else {
                // Reads one byte past the limit, so a file that grew after the stat is still
                // caught as TooLarge.
                bytes = file.read(maxFileSize + 1);
                if (file.error() != QFileDevice::NoError) {
                    m_status = Status::Unreadable;
                    m_readError = file.errorString();
                } else if (bytes.size() > maxFileSize) {
                    m_status = Status::TooLarge;
                }
            }
        }
    }
    // Any status but Read leaves m_lines empty; the index is rebuilt so lookups find nothing and
    // every read returns its default.
    if (m_status != Status::Read) {
        rebuildIndex();
        return;
    }
    // LF becomes the newline for added lines only when the file has LF and no CR LF; a file with
    // neither keeps CR LF.
    if (!bytes.contains("\r\n") && bytes.contains('\n'))
        m_newline = QStringLiteral("\n");
    parse(decode(bytes, &m_encoding));
}

// Compares the whole Stamp, so replacement by rename (new inode), a size change, or a new mtime or
// ctime all count. While m_recentlyChanged holds, it re-reads without comparing.
bool IniFile::reloadIfChanged()
{
    if (!m_recentlyChanged && stampOf(m_path) == m_stamp)
        return false;
    reload();
    return true;
}

void IniFile::parse(const QString& content)
{
    // CR LF, LF and a lone CR all end a line, so that a line added after a last line
    // ending in a bare CR is read as a line of its own.
    QString current;
    bool underHeader = false;
    qsizetype start = 0;
    const qsizetype size = content.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && content.at(end) != u'\n' && content.at(end) != u'\r')
            ++end;
        QString ending;
        if (end < size) {
            // Only a CR directly followed by LF is one ending: "a\r\rb" yields the lines "a", ""
            // and "b".
            const bool crlf = content.at(end) == u'\r' && end + 1 < size && content.at(end + 1) == u'\n';
            ending = content.mid(end, crlf ? 2 : 1);
        }
        // A final line without a terminator keeps an empty ending, which content() writes back as
        // nothing.
        Line line{content.mid(start, end - start), {}, {}, {}, ending, false};
        const QString trimmed = line.text.trimmed();
        if (isSectionHeader(trimmed)) {
            current = sectionOf(trimmed).toLower();
            underHeader = true;
        } else if (!trimmed.startsWith(u';') && trimmed.contains(u'=')) {
            const int eq = line.text.indexOf(u'=');
            line.key = line.text.left(eq).trimmed().toLower();
            line.value = line.text.mid(eq + 1).trimmed();
        }
        // Lines before any header get section "" and underHeader false, so they are kept but never
        // indexed. Every later line, blank or not, belongs to the last header above it.
        line.section = current;
        line.underHeader = underHeader;
        m_lines.push_back(line);
        start = end + ending.size();
    }
    rebuildIndex();
}

void IniFile::rebuildIndex()
{
    m_keyIndex.clear();
    m_headerIndex.clear();
    // Walked backwards so that the first occurrence of a name is the one kept.
    for (int i = m_lines.size() - 1; i >= 0; --i) {
        const Line& line = m_lines.at(i);
        if (!line.underHeader)
            continue;
        // Header lines have no key, so the else branch sees headers among other keyless lines;
        // only the headers are indexed.
        if (!line.key.isEmpty())
            m_keyIndex.insert(indexKey(line.section, line.key), i);
        else if (isSectionHeader(line.text.trimmed()))
            m_headerIndex.insert(line.section, i);
    }
}

// Built from the native form of the path, the status and, for Unreadable, the error text kept by
// reload().
QString IniFile::problem() const
{
    const QString name = QDir::toNativeSeparators(m_path);
    const QString untouched = QStringLiteral("程序使用默认设置，不会改写该文件。");
    switch (m_status) {
    case Status::Read:
        return {};
    case Status::Unreadable:
        return QStringLiteral("设置文件 %1 无法读取（%2），").arg(name, m_readError) + untouched;
    case Status::TooLarge:
        return QStringLiteral("设置文件 %1 超过 %2 KB，不是有效的设置文件，")
                       .arg(name)
                       .arg(maxFileSize / 1024)
               + untouched;
    case Status::NotAFile:
        return QStringLiteral("设置文件 %1 不是普通文件，").arg(name) + untouched;
    }
    return {};
}

int IniFile::findSectionHeader(const QString& section) const
{
    return m_headerIndex.value(section.trimmed().toLower(), -1);
}

// Names are trimmed and lower-cased the same way parse() stored them, so " Main " finds "[main]".
int IniFile::findKey(const QString& section, const QString& key) const
{
    return m_keyIndex.value(indexKey(section.trimmed().toLower(), key.trimmed().toLower()), -1);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findKey(section, key);
    return i < 0 ? defaultValue : m_lines.at(i).value;
}

// Accepts "$1F" and "0x1F" as hexadecimal (31) and decimal otherwise; stray characters such as
// "12a", or a number out of int range, give the default.
int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key);
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    int value = 0;
    if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

// Any integer other than 0 is true, so "2" and "-1" read true, while "yes" falls back to the
// default.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSectionHeader(section) >= 0;
}

// Unlike the index, this lists every header line, duplicates included, with each name in the case
// the file uses.
QStringList IniFile::sections() const
{
    QStringList result;
    for (const Line& line : m_lines) {
        const QString trimmed = line.text.trimmed();
        if (isSectionHeader(trimmed))
            result << sectionOf(trimmed);
    }
    return result;
}

// Once the section has a header, keys are gathered from every header of that name, not just the
// first, in the case the file writes them.
QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    if (findSectionHeader(section) < 0)
        return result;
    const QString s = section.trimmed().toLower();
    for (const Line& line : m_lines) {
        if (line.underHeader && line.section == s && !line.key.isEmpty())
            result << line.text.left(line.text.indexOf(u'=')).trimmed();
    }
    return result;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString trimmedKey = key.trimmed();
    // Refuses anything that would reparse differently. A line break would split the line, "=" in a
    // key or "]" in a section would move the boundary, and a key starting with ";" or "[" would
    // read as a comment or a header.
    if (hasLineBreak(section) || section.contains(u']') || hasLineBreak(key) || key.contains(u'=')
        || trimmedKey.isEmpty() || trimmedKey.startsWith(u';') || trimmedKey.startsWith(u'[')
        || hasLineBreak(value))
        return false;
    // The old lines are copied so that a failed save can restore them and the object keeps
    // matching the file on disk.
    const QVector<Line> before = m_lines;
    // The key goes into the text as the caller spelled it; the Line stores the trimmed,
    // lower-cased form the index uses.
    const QString text = key + u'=' + value;
    const int existing = findKey(section, key);
    if (existing >= 0) {
        // An existing key is rewritten in place at its first occurrence; later duplicates stay,
        // still hidden by the index.
        m_lines[existing].text = text;
        m_lines[existing].value = value.trimmed();
    } else {
        int header = findSectionHeader(section);
        if (header < 0) {
            // A blank line separates a new section from a non-blank last line. It inherits the
            // last line's section, so it stays part of that section.
            if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
                m_lines.push_back(Line{QString(),
                                       m_lines.constLast().section,
                                       {},
                                       {},
                                       m_newline,
                                       m_lines.constLast().underHeader});
            m_lines.push_back(
                    Line{u'[' + section + u']', section.trimmed().toLower(), {}, {}, m_newline, true});
            header = m_lines.size() - 1;
        }
        // Insert after the last key of the section, before any blank lines that
        // separate it from the next one.
        int insertAt = header + 1;
        // Example: header at 3, keys at 4 and 5, a blank at 6 and "[next]" at 7. insertAt ends at
        // 6, so the new key lands before the blank.
        for (int i = header + 1; i < m_lines.size(); ++i) {
            if (isSectionHeader(m_lines.at(i).text.trimmed()))
                break;
            if (!m_lines.at(i).text.trimmed().isEmpty())
                insertAt = i + 1;
        }
        m_lines.insert(insertAt, Line{text, m_lines.at(header).section, trimmedKey.toLower(), value.trimmed(),
                                      m_newline, true});
    }
    if (save())
        return true;
    // save() may already have rebuilt the index for the edited lines, so the index is rebuilt
    // again for the restored ones.
    m_lines = before;
    rebuildIndex();
    return false;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Only the first occurrence is removed; a duplicate further down then becomes the value the index
// finds.
bool IniFile::deleteKey(const QString& section, const QString& key)
{
    const int i = findKey(section, key);
    // Deleting a key that is not there succeeds only on a usable file; on a refused file it
    // reports failure like any write.
    if (i < 0)
        return m_status == Status::Read;
    const QVector<Line> before = m_lines;
    m_lines.removeAt(i);
    if (save())
        return true;
    m_lines = before;
    rebuildIndex();
    return false;
}

bool IniFile::eraseSection(const QString& section)
{
    const int header = findSectionHeader(section);
    if (header < 0)
        return m_status == Status::Read;
    const QVector<Line> before = m_lines;
    // The section runs from its header to the next header or the end, blank lines and comments
    // included. Only the first header of that name is removed, so a repeated section then becomes
    // the one found.
    int end = header + 1;
    while (end < m_lines.size() && !isSectionHeader(m_lines.at(end).text.trimmed()))
        ++end;
    m_lines.remove(header, end - header);
    if (save())
        return true;
    m_lines = before;
    rebuildIndex();
    return false;
}

// Reassembles the file from each line's own ending. A line with no ending that is no longer last,
// such as a former last line with a key added after it, gets m_newline so it does not merge with
// the next line.
QString IniFile::content() const
{
    QString result;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        // Only the file's last line may end without a terminator.
        const bool needsEnding = line.ending.isEmpty() && i + 1 < m_lines.size();
        result += line.text + (needsEnding ? m_newline : line.ending);
    }
    return result;
}

bool IniFile::save()
{
    // A file that could not be read is someone's data we never saw: leave it alone.
    if (m_status != Status::Read || m_path.isEmpty())
        return false;
    // The lines were changed in place; the index must follow before anything reads.
    rebuildIndex();
    const QString text = content();
    Encoding encoding = m_encoding;
    QByteArray bytes = encode(text, encoding);
    Encoding detected = encoding;
    if (decode(bytes, &detected) != text) {
        // The file's encoding cannot hold the new text, or the new bytes would be
        // detected as another encoding and the untouched lines would read otherwise.
        encoding = Encoding::Utf8;
        // If even UTF-8 does not reproduce the text, the write is refused rather than stored
        // altered.
        bytes = encode(text, encoding);
        if (decode(bytes, &detected) != text)
            return false;
    }
    // The limit applies to the encoded bytes, so a write never produces a file that reload() would
    // then refuse as TooLarge.
    if (bytes.size() > maxFileSize)
        return false;

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner-only permissions are requested on the file being written, before commit() puts it in
    // place.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // Encoding and stamp change only after the commit. m_recentlyChanged makes reloadIfChanged()
    // re-read, since a write by someone else in the same timestamp tick could leave the stamp
    // unchanged.
    m_encoding = encoding;
    m_stamp = stampOf(m_path);
    m_recentlyChanged = true;
    return true;
}
