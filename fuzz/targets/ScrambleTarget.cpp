#include "FuzzTargets.h"
#include "util/Scramble.h"
#include "util/TextCodec.h"

#include <QByteArray>

namespace {

// Input: one byte giving the key's length, the key, then the text; the text doubles as
// a scrambled value and as a plain one. The filler digits and the seed come from the
// input too, so a finding replays exactly.
struct Input
{
    QString key;
    QString text;
    QByteArray randomBytes;
};

Input split(const uint8_t* data, size_t size)
{
    Input input;
    if (size == 0)
        return input;
    const size_t keyLength = std::min<size_t>(data[0] % 16, size - 1);
    const char* bytes = reinterpret_cast<const char*>(data);
    input.key = QString::fromUtf8(bytes + 1, static_cast<qsizetype>(keyLength));
    input.randomBytes = QByteArray(bytes + 1 + keyLength, static_cast<qsizetype>(size - 1 - keyLength));
    input.text = QString::fromUtf8(input.randomBytes);
    return input;
}

} // namespace

QString FuzzTargets::scramble(const uint8_t* data, size_t size)
{
    const Input input = split(data, size);

    try {
        unscrambleText(input.text, input.key);
    } catch (const ScrambleConversionError&) {
        // A value without a readable seed is refused; callers fall back to a default.
    }

    // Only text that GBK holds, without NUL, is meant to survive the round trip: the
    // stored form is GBK and the scheme cannot carry a zero byte.
    if (!TextCodec::isGbkText(input.text) || input.text.contains(QChar(u'\0')))
        return {};
    qsizetype next = 0;
    const ScrambleRandom random = [&](quint32 bound) -> quint32 {
        const quint8 byte =
                input.randomBytes.isEmpty()
                        ? 0
                        : static_cast<quint8>(input.randomBytes.at(next++ % input.randomBytes.size()));
        return byte % bound;
    };
    const QString scrambled = scrambleText(input.text, input.key, random);
    QString back;
    try {
        back = unscrambleText(scrambled, input.key);
    } catch (const ScrambleConversionError&) {
        return QStringLiteral("a freshly scrambled value has no readable seed: %1").arg(scrambled);
    }
    if (back != input.text)
        return QStringLiteral("scrambled \"%1\" with key \"%2\" reads back as \"%3\"")
                .arg(input.text, input.key, back);
    return {};
}
