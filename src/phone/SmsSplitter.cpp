#include "phone/SmsSplitter.h"

#include "phone/GammuPhoneLibrary.h"

namespace {

// A part holds at most this many UTF-16 units; no text longer than parts × this fits.
constexpr int UnitsPerPart = 70;
// The most parts the phone library builds for one text.
constexpr int MaxLibraryParts = 50;

SmsMultiPart encode(const QString& text)
{
    SmsMultiPart parts = GammuPhoneLibrary::makeMultiPartSms(text, SmsPartHeader::None);
    if (parts.count() > 1)
        parts = GammuPhoneLibrary::makeMultiPartSms(text, SmsPartHeader::Concatenation);
    return parts;
}

void dropLastCharacter(QString& text)
{
    text.chop(1);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
}

} // namespace

QString SmsSplitter::phoneText(const QString& content)
{
    QString text = content.left(MaxContentLength);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text.replace(QLatin1Char('~'), QLatin1Char('\n'));
    return text;
}

SmsMultiPart SmsSplitter::split(const QString& content, int maxParts, const QString& number)
{
    QString text = phoneText(content);
    const int limit = qBound(1, maxParts, MaxLibraryParts);
    // Longer texts can never fit: dropping their tail first gives the same result sooner.
    if (text.size() > limit * UnitsPerPart)
        text.truncate(limit * UnitsPerPart);
    SmsMultiPart parts = encode(text);
    // An empty record means the library could not encode it: too long as well.
    while (!text.isEmpty() && (parts.count() > limit || parts.count() == 0)) {
        dropLastCharacter(text);
        parts = encode(text);
    }
    for (SmsMessage& part : parts.parts)
        part.number = number;
    return parts;
}
