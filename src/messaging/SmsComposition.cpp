/*
 * Holds the rules shared by the compose window and the monitor. These cover the mode captions and
 * opening texts, splitting the recipients box into lines, the counters, and the queue options.
 * Also here are the refusals checked before queuing and importing or exporting number lists. Every
 * member is static except the remembered last template, which is one atomic shared by both places
 * for the whole run.
 */
#include "SmsComposition.h"

#include "SmsTemplates.h"
#include "db/SysParams.h"
#include "util/PhoneNumbers.h"
#include "util/TextCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <atomic>

namespace {

// Atomic because both places read and write it; until something is picked it holds general
// template 1.
std::atomic<int> lastTemplate{SysParams::GeneralTemplate1};

} // namespace

std::optional<SmsComposition::Mode> SmsComposition::modeFromInt(int value)
{
    // Relies on Mode's values running without gaps from Plain (0) to Prepared (3); 4 or -1 yields
    // nullopt.
    if (value < int(Mode::Plain) || value > int(Mode::Prepared))
        return std::nullopt;
    return Mode(value);
}

QStringList SmsComposition::lines(const QString& recipientsText)
{
    if (recipientsText.isEmpty())
        return {};
    QString text = recipientsText;
    // Dropping '\r' makes CRLF text split like LF. Only one final '\n' is chopped, so "a\nb\n\n"
    // becomes "a", "b", "".
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QString SmsComposition::windowCaption(Mode mode)
{
    switch (mode) {
    case Mode::Holiday:
        return QStringLiteral("节日祝福");
    case Mode::Birthday:
        return QStringLiteral("生日祝福");
    case Mode::Plain:
    case Mode::Prepared:
        break;
    }
    return QStringLiteral("发送短信");
}

QString SmsComposition::recipientsFrameCaption(int lines)
{
    return QStringLiteral("接收号码列表(一行一个号码)  号码数:") + QString::number(lines);
}

QString SmsComposition::charCountText(const QString& content)
{
    return QStringLiteral("(字数：") + QString::number(content.size()) + QLatin1Char(')');
}

QString SmsComposition::numberCountText(int lines)
{
    return QStringLiteral("(号码数:") + QString::number(lines) + QLatin1Char(')');
}

int SmsComposition::lastTemplateType()
{
    return lastTemplate.load();
}

void SmsComposition::setLastTemplateType(int paramType)
{
    lastTemplate = paramType;
}

std::optional<QString> SmsComposition::openingText(const QSqlDatabase& db, Mode mode,
                                                   const QString& holidayName, QString* error)
{
    int type = 0;
    switch (mode) {
    case Mode::Plain:
        type = lastTemplateType();
        break;
    case Mode::Holiday:
        type = SysParams::HolidayTemplate;
        break;
    case Mode::Birthday:
        type = SysParams::BirthdayTemplate;
        break;
    case Mode::Prepared:
        // A prepared text keeps what the opener put in, so no template is read.
        return std::nullopt;
    }
    const SmsTemplates templates(db);
    std::optional<QString> text = templates.text(type);
    if (!text) {
        if (error)
            *error = templates.lastError();
        return std::nullopt;
    }
    // QString::replace swaps every occurrence of the placeholder; the birthday and plain texts are
    // returned untouched.
    if (mode == Mode::Holiday)
        text->replace(holidayPlaceholder(), holidayName);
    return text;
}

SmsQueue::Options SmsComposition::queueOptions(Place place, Mode mode, bool timed, const QDateTime& sendAt,
                                               bool voice)
{
    SmsQueue::Options options;
    if (timed)
        options.sendAt = sendAt;
    // The monitor ignores mode and voice. It sets only sendAt and fastWhenTimed, and fastWhenTimed
    // is set even when not timed.
    if (place == Place::Monitor) {
        options.fastWhenTimed = true;
        return options;
    }
    options.voice = voice;
    if (mode == Mode::Holiday)
        options.greeting = SmsQueue::Greeting::Holiday;
    else if (mode == Mode::Birthday)
        options.greeting = SmsQueue::Greeting::Birthday;
    return options;
}

QString SmsComposition::refusal(Place place, const QStringList& lines, const QString& content)
{
    // The window uses SmsQueue's own checks. The monitor refuses only no lines or content that is
    // blank after trimming.
    if (place == Place::Window)
        return SmsQueue::validate(lines, content);
    if (lines.isEmpty())
        return QStringLiteral("请输入电话号码或选择收信人!");
    if (content.trimmed().isEmpty())
        return QStringLiteral("请输入短信内容!");
    return {};
}

SmsComposition::Import SmsComposition::importNumbers(const QString& path)
{
    Import result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // If UTF-8 decoding reports an error, GBK is tried next. If that yields nothing, Latin-1 is
    // used, which maps every byte to a character.
    if (utf8.hasError())
        text = TextCodec::fromGbk(bytes).value_or(QString::fromLatin1(bytes));
    // The byte order mark is removed after decoding, so it cannot reach the first line's digits.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString& line : lines(text)) {
        // A line whose digits come out empty counts as failed, and it is kept as read, so the
        // summary and question count it.
        const QString number = digitsOnly(line).trimmed();
        if (number.isEmpty())
            result.failed.append(line);
        else
            result.numbers.append(number);
    }
    return result;
}

QString SmsComposition::importSummary(const Import& import)
{
    return QStringLiteral("成功导入") + QString::number(import.numbers.size()) + QStringLiteral("条电话号码")
           + QLatin1Char('\r') + QStringLiteral("丢弃") + QString::number(import.failed.size())
           + QStringLiteral("条数据");
}

QString SmsComposition::importFailedQuestion(const Import& import)
{
    return QStringLiteral("有") + QString::number(import.failed.size())
           + QStringLiteral("条号码导入失败，要查看吗？");
}

bool SmsComposition::exportNumbers(const QString& path, const QStringList& lines, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
    // QSaveFile replaces the target only on a successful commit, so a failed export leaves any
    // existing file unchanged.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
