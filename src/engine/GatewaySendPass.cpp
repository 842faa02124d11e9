#include "GatewaySendPass.h"

#include "engine/EngineSink.h"
#include "engine/EngineState.h"
#include "engine/SmsGateway.h"
#include "engine/SmsRecordStore.h"
#include "engine/SmsStatus.h"
#include "net/ResultCodes.h"
#include "net/SoapError.h"
#include "util/Clock.h"
#include "util/PhoneNumbers.h"

GatewaySendPass::GatewaySendPass(SmsRecordStore& store, EngineState& state, EngineSink& sink)
    : m_store(store)
    , m_state(state)
    , m_sink(sink)
{}

QString GatewaySendPass::gatewayNumber(const QString& phoneNumber)
{
    QString number = normalizeForGateway(phoneNumber);
    if (classifyPhoneNumber(number) != CarrierFixedLine && number.startsWith(QLatin1Char('0')))
        number.remove(0, 1);
    return number;
}

QString GatewaySendPass::gatewayText(const QString& content)
{
    // As on the phone, the text ends at a NUL; characters XML cannot carry (other
    // control characters, unpaired surrogates) would make every request for the row
    // fail, so they are left out.
    const qsizetype nul = content.indexOf(QChar(0));
    const QString text = nul >= 0 ? content.left(nul) : content;
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean += c;
            clean += text[++i];
            continue;
        }
        if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        clean += c;
    }
    return clean.trimmed();
}

int GatewaySendPass::run(SmsGateway& gateway, const Settings& settings)
{
    int handled = 0;
    qint64 after = 0;
    bool balanceChecked = false;
    for (;;) {
        const std::optional<QList<QueuedSms>> page = m_store.queuedAfter(after);
        if (!page || page->isEmpty())
            return handled;
        if (!balanceChecked) {
            balanceChecked = true;
            if (gateway.balance() < minimumBalance) {
                m_sink.networkEvent(QStringLiteral("余额不足，无法发送"), 3);
                m_sink.pauseSending();
                return handled;
            }
        }
        for (const QueuedSms& row : *page) {
            after = row.id;
            ++handled;
            const QString number = gatewayNumber(row.number);
            const QString content = gatewayText(row.content) + settings.suffix;

            SmsListRow listRow;
            listRow.content = content;
            listRow.number = number;
            listRow.dateTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            listRow.name = row.name;
            listRow.status = QStringLiteral("发送中");
            const int key = m_sink.addOutgoing(listRow);

            const bool tooShort = number.size() < m_state.minPhoneLen.load();
            int result = 1;
            QString failure = QStringLiteral("号码长度不足");
            if (!tooShort) {
                try {
                    result = gateway.send(row.deport, content, number);
                    failure =
                            QString::number(result) + QLatin1Char(' ') + ResultCodes::smsServiceText(result);
                } catch (const SoapError& error) {
                    // The gateway refused this very request: it counts as an attempt,
                    // so a row the gateway never takes cannot hold up the queue.
                    // Every other error is the network's and leaves the row as it was.
                    failure = error.message();
                    if (error.kind() != SoapError::Kind::Fault) {
                        m_sink.setOutgoingStatus(key, QStringLiteral("发送失败 ") + failure);
                        throw;
                    }
                }
            }
            if (result != 0) {
                m_sink.setOutgoingStatus(key, QStringLiteral("发送失败 ") + failure);
                const bool final = tooShort || row.retries >= settings.retries - 1;
                m_store.writeOutcome(row.id, final ? SmsStatus::failed() : SmsStatus::queued(),
                                     final ? row.retries : row.retries + 1, QString());
                ++m_state.failed;
                m_sink.countersChanged();
                return handled;
            }
            ++m_state.sent;
            m_sink.countersChanged();
            m_sink.setOutgoingStatus(key, SmsStatus::sent());
            if (!m_store.writeOutcome(row.id, SmsStatus::sent(), row.retries, QString()))
                return handled;
            if (m_state.stopRequest.load())
                return handled;
        }
    }
}
