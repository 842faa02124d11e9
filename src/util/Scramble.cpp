/*
 * Scrambles a byte string into uppercase hexadecimal and back. A random seed byte starts a running
 * sum modulo 255 of the plain bytes. Each sum is XORed with the next KeyCursor value and written
 * as two digits plus one random filler digit, and the whole string is then reversed. The text
 * overloads go through GBK on both sides. Unscrambling reverses the string, reads the seed, and
 * undoes each group in the same key order.
 */
#include "Scramble.h"

#include "TextCodec.h"

#include <QRandomGenerator>

namespace {

// Walks the key backwards from its second-to-last byte; position 0 contributes the
// value 0, so the last key byte is never used and the cycle is as long as the key.
class KeyCursor
{
public:
    explicit KeyCursor(const QByteArray& key)
        : m_key(key)
        , m_position(key.size() - 1)
    {}

    quint8 next()
    {
        if (m_key.isEmpty())
            return 0;
        // For a three-byte key, the values returned cycle key[0], 0, key[1], then repeat.
        if (m_position >= 1)
            --m_position;
        else
            m_position = m_key.size() - 1;
        return m_position == 0 ? 0 : static_cast<quint8>(m_key.at(m_position - 1));
    }

private:
    QByteArray m_key;
    qsizetype m_position;
};

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// -1 when the two characters at pos are not both hexadecimal digits.
int readHexByte(const QString& text, qsizetype pos)
{
    // pos + 1 must lie inside the text, so a single trailing digit is not read as a byte.
    if (pos + 1 >= text.size())
        return -1;
    const int high = hexValue(text.at(pos));
    const int low = hexValue(text.at(pos + 1));
    if (high < 0 || low < 0)
        return -1;
    return high * 16 + low;
}

void appendHex(QString& out, quint32 value, int digits)
{
    out += QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString scrambleText(const QString& plain, const QString& key)
{
    return scrambleText(plain, key, [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); });
}

QString scrambleText(const QString& plain, const QString& key, const ScrambleRandom& random)
{
    return scrambleBytes(TextCodec::toGbk(plain), TextCodec::toGbk(key), random);
}

QString scrambleBytes(const QByteArray& plain, const QByteArray& key, const ScrambleRandom& random)
{
    KeyCursor cursor(key);
    const quint32 seed = random(256) & 0xFF;
    QString out;
    out.reserve(2 + 3 * plain.size());
    appendHex(out, seed, 2);
    quint32 prev = seed;
    for (const char c : plain) {
        // Example: seed 0x10 and plain byte 0x41 give (16 + 65) % 255 = 81. With key value 0 the
        // group is "51" plus a filler digit, and 81 becomes prev for the next byte.
        quint32 v = (prev + static_cast<quint8>(c)) % 255;
        v ^= cursor.next();
        appendHex(out, v, 2);
        appendHex(out, random(16) & 0xF, 1);
        prev = v;
    }
    // Output shorter than three characters is only the seed (empty plain) and stays unreversed;
    // unscrambleBytes mirrors this by reversing only text longer than two.
    return out.size() >= 3 ? reverseText(out) : out;
}

QByteArray unscrambleBytes(const QString& scrambled, const QByteArray& key)
{
    const QString text = scrambled.size() > 2 ? reverseText(scrambled) : scrambled;
    const int seed = readHexByte(text, 0);
    if (seed < 0)
        throw ScrambleConversionError("scrambled value has no hexadecimal seed");
    KeyCursor cursor(key);
    int prev = seed;
    QByteArray plain;
    // Groups are three characters wide. The filler digit is skipped, and a group cut short at the
    // end is ignored.
    for (qsizetype pos = 2; pos < text.size() - 1; pos += 3) {
        const int e = readHexByte(text, pos);
        if (e < 0)
            return {};
        const int c = e ^ cursor.next();
        // Undoes the sum modulo 255: with prev 16 and c 81, 81 > 16 gives 65.
        plain.append(static_cast<char>(c > prev ? c - prev : c + 255 - prev));
        prev = e;
    }
    return plain;
}

QString unscrambleText(const QString& scrambled, const QString& key)
{
    const QByteArray bytes = unscrambleBytes(scrambled, TextCodec::toGbk(key));
    // Bytes that are not GBK give an empty string rather than an exception; only an unreadable
    // seed throws.
    return TextCodec::fromGbk(bytes).value_or(QString());
}

// Reversing UTF-16 units alone would swap the halves of a surrogate pair, so each pair is copied
// in its original order.
QString reverseText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) {
            out += text.at(i - 1);
            out += text.at(i);
            --i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}
