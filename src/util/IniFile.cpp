#include "IniFile.h"

#include "TextCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

QString sectionOf(const QString& trimmed)
{
    if (trimmed.startsWith(u'[')) {
        const int close = trimmed.indexOf(u']');
        if (close > 0)
            return trimmed.mid(1, close - 1).trimmed();
    }
    return {};
}

bool isSectionHeader(const QString& trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.indexOf(u']') > 0;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    reload();
}

void IniFile::reload()
{
    m_lines.clear();
    m_encoding = Encoding::Utf8;
    m_newline = QStringLiteral("\r\n");
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (!bytes.contains("\r\n") && bytes.contains('\n'))
        m_newline = QStringLiteral("\n");
    QString content;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    content = utf8.decode(bytes);
    if (utf8.hasError()) {
        if (const auto gbk = TextCodec::fromGbk(bytes)) {
            m_encoding = Encoding::Gbk;
            content = *gbk;
        } else {
            m_encoding = Encoding::Bytes;
            content = QString::fromLatin1(bytes);
        }
    }
    QString current;
    const QStringList rawLines = content.split(u'\n');
    for (int i = 0; i < rawLines.size(); ++i) {
        QString raw = rawLines.at(i);
        const bool last = i == rawLines.size() - 1;
        if (last && raw.isEmpty())
            break;
        QString ending = last ? QString() : QStringLiteral("\n");
        if (raw.endsWith(u'\r')) {
            raw.chop(1);
            ending.prepend(u'\r');
        }
        Line line{raw, {}, {}, {}, ending};
        const QString trimmed = raw.trimmed();
        if (isSectionHeader(trimmed)) {
            current = sectionOf(trimmed).toLower();
        } else if (!trimmed.startsWith(u';') && trimmed.contains(u'=')) {
            const int eq = raw.indexOf(u'=');
            line.key = raw.left(eq).trimmed().toLower();
            line.value = raw.mid(eq + 1).trimmed();
        }
        line.section = current;
        m_lines.push_back(line);
    }
}

int IniFile::findSectionHeader(const QString& section) const
{
    const QString wanted = section.toLower();
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines.at(i).text.trimmed();
        if (isSectionHeader(trimmed) && sectionOf(trimmed).toLower() == wanted)
            return i;
    }
    return -1;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    const QString s = section.toLower();
    const QString k = key.toLower();
    // A section header itself belongs to the section, but has no key, so this skips it.
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        if (!line.key.isEmpty() && line.section == s && line.key == k && findSectionHeader(section) >= 0)
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findKey(section, key);
    return i < 0 ? defaultValue : m_lines.at(i).value;
}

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

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    if (findSectionHeader(section) < 0)
        return result;
    const QString s = section.toLower();
    for (const Line& line : m_lines) {
        if (line.section == s && !line.key.isEmpty())
            result << line.text.left(line.text.indexOf(u'=')).trimmed();
    }
    return result;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QVector<Line> before = m_lines;
    const QString text = storedForm(key + u'=' + value);
    const int existing = findKey(section, key);
    if (existing >= 0) {
        m_lines[existing].text = text;
        m_lines[existing].value = value;
    } else {
        int header = findSectionHeader(section);
        if (header < 0) {
            if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
                m_lines.push_back(Line{QString(), m_lines.constLast().section, {}, {}, m_newline});
            m_lines.push_back(Line{storedForm(u'[' + section + u']'), section.toLower(), {}, {}, m_newline});
            header = m_lines.size() - 1;
        }
        // Insert after the last key of the section, before any blank lines that
        // separate it from the next one.
        int insertAt = header + 1;
        for (int i = header + 1; i < m_lines.size(); ++i) {
            if (isSectionHeader(m_lines.at(i).text.trimmed()))
                break;
            if (!m_lines.at(i).text.trimmed().isEmpty())
                insertAt = i + 1;
        }
        m_lines.insert(insertAt, Line{text, section.toLower(), key.toLower(), value, m_newline});
    }
    if (save())
        return true;
    m_lines = before;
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

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    const int i = findKey(section, key);
    if (i < 0)
        return true;
    const QVector<Line> before = m_lines;
    m_lines.removeAt(i);
    if (save())
        return true;
    m_lines = before;
    return false;
}

bool IniFile::eraseSection(const QString& section)
{
    const int header = findSectionHeader(section);
    if (header < 0)
        return true;
    const QVector<Line> before = m_lines;
    int end = header + 1;
    while (end < m_lines.size() && !isSectionHeader(m_lines.at(end).text.trimmed()))
        ++end;
    m_lines.remove(header, end - header);
    if (save())
        return true;
    m_lines = before;
    return false;
}

bool IniFile::save()
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString content;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        // Only the file's last line may end without a terminator.
        const bool needsEnding = line.ending.isEmpty() && i + 1 < m_lines.size();
        content += line.text + (needsEnding ? m_newline : line.ending);
    }
    switch (m_encoding) {
    case Encoding::Utf8:
        file.write(content.toUtf8());
        break;
    case Encoding::Gbk:
        file.write(TextCodec::toGbk(content));
        break;
    case Encoding::Bytes:
        file.write(content.toLatin1());
        break;
    }
    return file.commit();
}

QString IniFile::storedForm(const QString& text) const
{
    // In a file kept byte for byte, a new line is stored as its UTF-8 bytes.
    return m_encoding == Encoding::Bytes ? QString::fromLatin1(text.toUtf8()) : text;
}
