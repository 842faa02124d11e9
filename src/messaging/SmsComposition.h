#pragma once

#include "engine/SmsQueue.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The rules the two compose places share (the compose window and the monitor's compose
// area): the window's modes and their texts, the recipients box as lines, the counters,
// timed and voice sending, the content limits and the import of numbers from a file.
// Queuing itself is SmsQueue's.
class SmsComposition
{
public:
    // Set by the opener of the compose window before it is shown.
    enum class Mode {
        Plain = 0,
        Holiday = 1,
        Birthday = 2,
        // The opener has put in a text (and usually recipients); it stays.
        Prepared = 3,
    };

    // The two places that compose; they differ in their messages and in what they write.
    enum class Place { Window, Monitor };

    // Content limits once the voice box has been clicked (none before).
    static constexpr int voiceLimit = 300;
    static constexpr int textLimit = 580;
    // Ticking "定时发送" proposes now + 0.03 day.
    static constexpr int proposedDelaySeconds = 2592;
    // The text of the holiday template that stands for the holiday's name.
    static QString holidayPlaceholder() { return QStringLiteral("$节日名称$"); }

    static std::optional<Mode> modeFromInt(int value);

    // The recipients box as lines: a final line break opens no new line, an empty box
    // has none.
    static QStringList lines(const QString& recipientsText);

    // Captions and counters.
    static QString windowCaption(Mode mode);
    static QString recipientsFrameCaption(int lines);
    static QString charCountText(const QString& content);
    static QString numberCountText(int lines);

    // The template type picked last in either place, for the whole run of the program;
    // the general template 1 until one is picked.
    static int lastTemplateType();
    static void setLastTemplateType(int paramType);

    // The text a mode opens with: the last picked template (plain), the holiday template
    // with today's holiday (holiday), the birthday template (birthday); nothing for a
    // prepared text or when there is no row. error is set when the look-up failed.
    static std::optional<QString> openingText(const QSqlDatabase& db, Mode mode, const QString& holidayName,
                                              QString* error = nullptr);

    // The content limit after the voice box went to ticked.
    static int contentLimit(bool voice) { return voice ? voiceLimit : textLimit; }
    // What a queue run writes for the place and the window's state.
    static SmsQueue::Options queueOptions(Place place, Mode mode, bool timed, const QDateTime& sendAt,
                                          bool voice);
    // The refusals before anything is queued; empty when the input can be queued.
    static QString refusal(Place place, const QStringList& lines, const QString& content);

    struct Import
    {
        QStringList numbers; // digits only, in file order
        QStringList failed;  // the lines as read
        QString error;       // the file could not be read
    };
    // One number per line: a line with a digit adds its digits, any other goes to the
    // failed lines. UTF-8, or GBK when the bytes are not UTF-8.
    static Import importNumbers(const QString& path);
    static QString importSummary(const Import& import);
    static QString importFailedQuestion(const Import& import);
    // The recipients, one a line; false with error when the file cannot be written.
    static bool exportNumbers(const QString& path, const QStringList& lines, QString* error);
};
