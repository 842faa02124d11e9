/*
 * Sends queued rows through a phone attached to a PhoneSlot, page by page, and skips rows whose
 * deport time is still ahead. sendRow splits the text into parts with SmsSplitter and sends them
 * in order, showing progress as "j/count" in the outgoing list. It then writes the outcome and
 * attempt count back through SmsRecordStore. The pass ends on a failed read, an empty page, a stop
 * request, or a row whose outcome could not be written or that found the phone disconnected.
 */
#include "PhoneSendPass.h"

#include "engine/EngineSink.h"
#include "engine/EngineState.h"
#include "engine/SmsRecordStore.h"
#include "engine/SmsStatus.h"
#include "phone/GammuPhoneLibrary.h"
#include "phone/PhoneSlot.h"
#include "phone/SmsSplitter.h"
#include "util/Clock.h"
#include "util/PhoneNumbers.h"

namespace {

QString listTime()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Characters of the text the phone would send if nothing were cut: up to a NUL.
qsizetype wantedLength(const QString& content)
{
    const qsizetype nul = content.indexOf(QChar(0));
    // Example: "ab\0c" gives 2.
    return nul >= 0 ? nul : content.size();
}

qsizetype partsLength(const SmsMultiPart& parts)
{
    qsizetype length = 0;
    for (const SmsMessage& part : parts.parts)
        length += part.text.size();
    return length;
}

} // namespace

PhoneSendPass::PhoneSendPass(SmsRecordStore& store, EngineState& state, EngineSink& sink)
    : m_store(store)
    , m_state(state)
    , m_sink(sink)
{}

bool PhoneSendPass::isDue(const QString& deport, const QDateTime& now)
{
    // An empty or unreadable deport gives an invalid QDateTime, so the row counts as due now.
    const QDateTime at = QDateTime::fromString(deport.trimmed(), QStringLiteral("yyyyMMddHHmmss"));
    return !at.isValid() || at <= now;
}

int PhoneSendPass::run(PhoneSlot& phone, const Settings& settings)
{
    int handled = 0;
    qint64 after = 0;
    for (;;) {
        const std::optional<QList<QueuedSms>> page = m_store.queuedAfter(after);
        // A failed read is reported on the slot's event line; an empty page ends the pass quietly.
        if (!page) {
            m_sink.deviceEvent(
                    settings.slot,
                    QStringLiteral("获取发送数据失败，原因：可能是数据库连接被断开。请重启程序！"));
            return handled;
        }
        if (page->isEmpty())
            return handled;
        for (const QueuedSms& row : *page) {
            after = row.id;
            // The gateway holds a timed SMS until its time; a phone cannot, so the row
            // waits in the queue instead of leaving at once.
            if (!isDue(row.deport, Clock::now()))
                continue;
            ++handled;
            if (!sendRow(phone, settings, row))
                return handled;
            if (m_state.stopRequest.load())
                return handled;
        }
    }
}

bool PhoneSendPass::sendRow(PhoneSlot& phone, const Settings& settings, const QueuedSms& row)
{
    const QString number = normalizeForModem(row.number);
    // maxParts caps the number of parts. A count of 0 means the splitter produced nothing to send.
    SmsMultiPart parts = SmsSplitter::split(row.content, settings.maxParts, number);
    const int count = parts.count();

    SmsListRow listRow;
    listRow.content = row.content;
    listRow.number = number;
    listRow.dateTime = listTime();
    listRow.name = row.name;
    listRow.device = settings.port;
    listRow.status = QStringLiteral("1/") + QString::number(count);
    const int key = m_sink.addOutgoing(listRow);

    const bool tooShort = number.size() < m_state.minPhoneLen.load();
    const bool tooLong = number.size() > maxNumberLength;
    // A number or a text that can never be sent ends the row at once, without retries.
    bool final = tooShort || tooLong || count == 0;
    QString failure;
    // For a too-long number, result stays Ok, so after its failure is written the pass goes on to
    // the next row.
    int result = PhoneResult::Ok;
    if (tooLong) {
        failure = QStringLiteral("发送失败 号码格式有误");
        m_sink.deviceEvent(settings.slot, QStringLiteral("号码格式有误，短信未发送：") + number);
    } else if (count == 0) {
        result = unsplittableResult;
        failure = QStringLiteral("发送失败 %1, SMS 1").arg(result);
        m_sink.deviceEvent(settings.slot, QStringLiteral("短信内容无法拆分成短信，未发送：") + number);
    } else if (partsLength(parts) < wantedLength(row.content)) {
        m_sink.deviceEvent(settings.slot, QStringLiteral("短信内容超过%1条短信的长度，已截短为%2个字：%3")
                                                  .arg(settings.maxParts)
                                                  .arg(partsLength(parts))
                                                  .arg(number));
    }
    // The loop stops at the first failed part. Parts already sent stay counted in sent, so one row
    // can add to both sent and failed.
    for (int j = 1; failure.isEmpty() && j <= count; ++j) {
        const SmsMessage& part = parts.parts[j - 1];
        m_sink.setOutgoingStatus(key, QString::number(j) + QLatin1Char('/') + QString::number(count));
        // A too-short number is never sent: its first part takes tooShortResult and no device
        // event is raised.
        result = tooShort ? tooShortResult : phone.sendSmsMessage(part, settings.timeoutSeconds);
        if (result == PhoneResult::Ok) {
            ++m_state.sent;
            m_sink.countersChanged();
            continue;
        }
        failure = QStringLiteral("发送失败 ") + QString::number(result) + QStringLiteral(", SMS ")
                  + QString::number(j);
        if (!tooShort)
            m_sink.deviceEvent(settings.slot, QStringLiteral("短信发送失败（错误 %1：%2）：%3")
                                                      .arg(result)
                                                      .arg(GammuPhoneLibrary::resultText(result), number));
    }

    bool written;
    if (failure.isEmpty()) {
        m_sink.setOutgoingStatus(key, SmsStatus::sent());
        written = m_store.writeOutcome(row.id, SmsStatus::sent(), row.retries, settings.port);
    } else {
        m_sink.setOutgoingStatus(key, failure);
        // Same rule as the gateway. With settings.retries 3, a row failing with retries 2 is
        // marked failed; with retries 1 it is queued again with retries 2.
        final = final || row.retries >= settings.retries - 1;
        written = m_store.writeOutcome(row.id, final ? SmsStatus::failed() : SmsStatus::queued(),
                                       final ? row.retries : row.retries + 1, settings.port);
        ++m_state.failed;
        m_sink.countersChanged();
    }
    // Without the database nothing more can be recorded, and without the phone
    // nothing more can be sent: the other rows wait instead of spending their
    // attempts on a phone that is not there.
    return written && result != PhoneResult::NotConnected;
}
