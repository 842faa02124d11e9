/*
 * Converts between Qt's UTF-16 strings and GBK bytes with iconv. toGbk feeds the string's UTF-16
 * code units as little-endian bytes and puts '?' in place of anything GBK lacks. fromGbk converts
 * back without substitution, so any invalid byte sequence makes it return empty. isGbkText chains
 * the two and compares the result with the original text.
 */
#include "TextCodec.h"

#include <cerrno>
#include <iconv.h>

namespace {

// Runs one iconv conversion. With substitute set, an input sequence the target cannot
// hold becomes a "?" and conversion goes on; otherwise the whole conversion fails.
std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& input, bool substitute,
                                  int inputUnit)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray output;
    // Starts at twice the input plus 16 bytes. On E2BIG the buffer doubles and out is rebased on
    // the new data pointer, which keeps what was already written.
    output.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    std::optional<QByteArray> result;
    while (true) {
        // Once the input is used up, the call passes a null input pointer to flush iconv. Empty
        // input goes straight there and gives an empty result that is still present.
        const size_t rc = iconv(cd, inLeft ? &in : nullptr, &inLeft, &out, &outLeft);
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                output.resize(output.size() - static_cast<qsizetype>(outLeft));
                result = output;
                break;
            }
            continue;
        }
        if (errno == E2BIG) {
            const qsizetype used = output.size() - static_cast<qsizetype>(outLeft);
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = static_cast<size_t>(output.size() - used);
            continue;
        }
        if ((errno == EILSEQ || errno == EINVAL) && substitute && inLeft >= static_cast<size_t>(inputUnit)) {
            if (outLeft < 1) {
                const qsizetype used = output.size() - static_cast<qsizetype>(outLeft);
                output.resize(output.size() * 2);
                out = output.data() + used;
                outLeft = static_cast<size_t>(output.size() - used);
            }
            *out++ = '?';
            --outLeft;
            // Skip one whole UTF-16 unit (two for a surrogate pair).
            int skip = inputUnit;
            // UTF-16LE puts the high byte second, so an in[1] from 0xD8 to 0xDB marks a high
            // surrogate, and the whole four-byte pair becomes one '?'.
            if (inputUnit == 2 && inLeft >= 4) {
                const auto hi = static_cast<unsigned char>(in[1]);
                if (hi >= 0xD8 && hi <= 0xDB)
                    skip = 4;
            }
            in += skip;
            inLeft -= static_cast<size_t>(skip);
            continue;
        }
        break;
    }
    iconv_close(cd);
    return result;
}

} // namespace

namespace TextCodec {

QByteArray toGbk(const QString& text)
{
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return convert("GBK", "UTF-16LE", utf16, true, 2).value_or(QByteArray());
}

std::optional<QString> fromGbk(const QByteArray& bytes)
{
    const auto utf16 = convert("UTF-16LE", "GBK", bytes, false, 1);
    if (!utf16)
        return std::nullopt;
    return QString(reinterpret_cast<const QChar*>(utf16->constData()), utf16->size() / 2);
}

bool isGbkText(const QString& text)
{
    // A character GBK lacks comes back as '?', which no longer equals the original, so the text is
    // rejected.
    const std::optional<QString> back = fromGbk(toGbk(text));
    return back && *back == text;
}

} // namespace TextCodec
