#pragma once

#include "phone/PhoneRecords.h"

// Turns a queued SMS text into the parts the phone sends.
class SmsSplitter
{
public:
    static constexpr int MaxContentLength = 5000;

    // The content as it goes to the phone: at most 5000 characters, ending at a NUL
    // character, every "~" a line feed.
    static QString phoneText(const QString& content);
    // Splits phoneText(content) into at most maxParts parts (1 to 50; a setting below 1
    // counts as 1): without a header when it fits one part, else with the concatenation
    // header; while it needs more parts, the last character is dropped. Every part
    // carries the number.
    static SmsMultiPart split(const QString& content, int maxParts, const QString& number = {});
};
