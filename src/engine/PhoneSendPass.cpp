#include "PhoneSendPass.h"

#include "engine/EngineSink.h"
#include "engine/EngineState.h"
#include "engine/PhoneSlotIo.h"
#include "engine/SmsRecordStore.h"
#include "engine/SmsStatus.h"
#include "phone/SmsSplitter.h"
#include "util/Clock.h"
#include "util/PhoneNumbers.h"

namespace {

QString listTime()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

PhoneSendPass::PhoneSendPass(SmsRecordStore& store, EngineState& state, EngineSink& sink)
    : m_store(store)
    , m_state(state)
    , m_sink(sink)
{}

int PhoneSendPass::run(PhoneSlotIo& phone, const Settings& settings)
{
    int handled = 0;
    qint64 after = 0;
    for (;;) {
        const std::optional<QList<QueuedSms>> page = m_store.queuedAfter(after);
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
            ++handled;
            const QString number = normalizeForModem(row.number);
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
            bool allSent = count > 0;
            int result = 1;
            for (int j = 1; j <= count; ++j) {
                const SmsMessage& part = parts.parts[j - 1];
                m_sink.setOutgoingStatus(key, QString::number(j) + QLatin1Char('/') + QString::number(count));
                result = tooShort ? tooShortResult : phone.sendPart(part, settings.timeoutSeconds);
                if (result == 1) {
                    ++m_state.sent;
                    m_sink.countersChanged();
                    continue;
                }
                m_sink.setOutgoingStatus(key, QStringLiteral("发送失败 ") + QString::number(result)
                                                      + QStringLiteral(", SMS ") + QString::number(j));
                allSent = false;
                break;
            }
            if (count == 0)
                m_sink.setOutgoingStatus(key, QStringLiteral("发送失败 ") + QString::number(tooShortResult)
                                                      + QStringLiteral(", SMS 1"));
            bool written;
            if (allSent) {
                m_sink.setOutgoingStatus(key, SmsStatus::sent());
                written = m_store.writeOutcome(row.id, SmsStatus::sent(), row.retries, settings.port);
            } else {
                // A text that yields no part at all can never be sent: no retries.
                const bool final = tooShort || count == 0 || row.retries >= settings.retries - 1;
                written = m_store.writeOutcome(row.id, final ? SmsStatus::failed() : SmsStatus::queued(),
                                               final ? row.retries : row.retries + 1, settings.port);
                ++m_state.failed;
                m_sink.countersChanged();
            }
            // Without the database nothing more can be recorded, and without the phone
            // nothing more can be sent: the other rows wait instead of spending their
            // attempts on a phone that is not there.
            if (!written || result == PhoneResult::NotConnected)
                return handled;
            if (m_state.stopRequest.load())
                return handled;
        }
    }
}
