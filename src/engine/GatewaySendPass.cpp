/*
 * Sends queued rows through an SmsGateway, reading pages from SmsRecordStore in ascending id order
 * and checking the balance once before the first row. Each row is listed through EngineSink, sent,
 * and its status and attempt count are written back to the store. The pass ends when a row fails,
 * when a write fails, when a stop is requested, or when the store returns no page or an empty one.
 * gatewayNumber and gatewayText shape what is posted, and mayHaveArrived decides whether a thrown
 * SoapError counts as an attempt.
 */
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
    // Example: a number that normalises to "013912345678" and is not classed as fixed line is
    // posted as "13912345678".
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
        // A valid surrogate pair is copied whole and i skips past its low half, so only lone
        // halves reach the check below.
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

bool GatewaySendPass::mayHaveArrived(const SoapError& error)
{
    // Every other kind, SOAP faults included, is treated as possibly received.
    return error.kind() != SoapError::Kind::Transport && error.kind() != SoapError::Kind::NoEndpoint;
}

int GatewaySendPass::run(SmsGateway& gateway, const Settings& settings)
{
    int handled = 0;
    // The id of the last row seen, so each page starts past it; 0 asks for the first page.
    qint64 after = 0;
    bool balanceChecked = false;
    for (;;) {
        // A failed read (nullopt) and an empty queue both end the pass with the count so far.
        const std::optional<QList<QueuedSms>> page = m_store.queuedAfter(after);
        if (!page || page->isEmpty())
            return handled;
        if (!balanceChecked) {
            balanceChecked = true;
            // Asked only once a page shows there is work, so an empty queue costs no balance call.
            // An exception from balance() leaves run unhandled.
            if (gateway.balance() < minimumBalance) {
                m_sink.networkEvent(QStringLiteral("余额不足，无法发送"), 3);
                m_sink.pauseSending();
                return handled;
            }
        }
        for (const QueuedSms& row : *page) {
            after = row.id;
            // Counted before sending, so a row that fails or throws is included in the count.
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

            // The length limits apply to the gateway form of the number, after the leading zero
            // has been dropped.
            const bool tooShort = number.size() < m_state.minPhoneLen.load();
            const bool tooLong = number.size() > maxNumberLength;
            // result starts non-zero, so a number rejected by length takes the failure branch
            // without a gateway call. A too-long number gets the "format" text.
            int result = 1;
            QString failure = tooShort ? QStringLiteral("号码长度不足") : QStringLiteral("号码格式有误");
            bool ambiguous = false;
            if (!tooShort && !tooLong) {
                try {
                    result = gateway.send(row.deport, content, number);
                    failure =
                            QString::number(result) + QLatin1Char(' ') + ResultCodes::smsServiceText(result);
                } catch (const SoapError& error) {
                    failure = error.message();
                    if (!mayHaveArrived(error)) {
                        // Nothing reached the gateway: the row keeps its attempts.
                        m_sink.setOutgoingStatus(key, QStringLiteral("发送失败 ") + failure);
                        // Rethrown before writeOutcome, so the row's status and retries stay as
                        // they were.
                        throw;
                    }
                    // A refusal (a SOAP fault) is an answer; anything else leaves open
                    // whether the SMS went out. Either way it counts as an attempt, so
                    // a row is never posted more than the retries allow.
                    ambiguous = error.kind() != SoapError::Kind::Fault;
                }
            }
            if (result != 0) {
                m_sink.setOutgoingStatus(key, QStringLiteral("发送失败 ") + failure);
                // Example with settings.retries 2: a row with retries 0 goes back to queued with
                // retries 1. On its next failure, 1 >= 1, so it is marked failed and retries stays
                // 1.
                const bool final = tooShort || tooLong || row.retries >= settings.retries - 1;
                m_store.writeOutcome(row.id, final ? SmsStatus::failed() : SmsStatus::queued(),
                                     final ? row.retries : row.retries + 1, QString());
                ++m_state.failed;
                m_sink.countersChanged();
                if (ambiguous) {
                    // Whatever keeps the gateway from answering likely lasts: sending
                    // waits for the reconnect instead of trying the next row at once.
                    m_sink.networkEvent(QStringLiteral("短信发送结果不明，暂停发送：") + failure,
                                        unknownResult);
                    m_sink.pauseSending();
                }
                return handled;
            }
            ++m_state.sent;
            m_sink.countersChanged();
            m_sink.setOutgoingStatus(key, SmsStatus::sent());
            // A write that fails ends the pass instead of sending more rows whose outcomes may not
            // be recorded either.
            if (!m_store.writeOutcome(row.id, SmsStatus::sent(), row.retries, QString()))
                return handled;
            // Checked only after a sent row, because a failed row has already returned above.
            if (m_state.stopRequest.load())
                return handled;
        }
    }
}
