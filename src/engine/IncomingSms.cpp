#include "IncomingSms.h"

#include "engine/EngineSink.h"
#include "engine/EngineState.h"
#include "engine/PhoneSlotIo.h"
#include "engine/SmsGateway.h"
#include "engine/SmsRecordStore.h"
#include "util/Clock.h"

#include <exception>

IncomingSms::IncomingSms(SmsRecordStore& store, EngineState& state, EngineSink& sink)
    : m_store(store)
    , m_state(state)
    , m_sink(sink)
{}

QString IncomingSms::storedText(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QLatin1Char('~')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return result;
}

QString IncomingSms::withoutCountryCode(const QString& number)
{
    return number.startsWith(QLatin1String("+86")) ? number.mid(3) : number;
}

QString IncomingSms::notificationText(int count, const QDateTime& now)
{
    return QStringLiteral("接收时间: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
           + QStringLiteral("\r接收到") + QString::number(count)
           + QStringLiteral("条短信，请到今日短信或短信记录查询里查看！");
}

int IncomingSms::drainPhone(PhoneSlotIo& phone, const QString& port)
{
    int stored = 0;
    SmsMultiPart message;
    for (bool start = true; phone.nextMessage(message, start); start = false) {
        if (message.parts.isEmpty())
            continue;
        const SmsMessage& first = message.parts.first();
        if (!first.mayBeTaken)
            continue;
        const bool wanted = first.kind != SmsKind::StatusReport && first.coding != SmsCoding::EightBit;
        if (wanted) {
            const QString text = storedText(first.text);
            const QString number = withoutCountryCode(first.number);
            const QString name = m_store.customerName(number);
            if (!m_store.storeIncoming(QString(), name, number, text, port))
                continue;
            ++stored;
            ++m_state.received;
            m_sink.countersChanged();
            SmsListRow row;
            row.content = text;
            row.number = number;
            row.dateTime = first.dateTime.toText();
            row.name = name;
            row.device = port;
            m_sink.addIncoming(row);
        }
        phone.deleteMessage(first);
    }
    return stored;
}

int IncomingSms::receiveFromGateway(SmsGateway& gateway)
{
    ArrayOfStRecvSms messages;
    try {
        messages = gateway.receive();
    } catch (const std::exception&) {
        return 0;
    }
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        const QString name = m_store.customerName(it->fromtel);
        m_store.storeIncoming(it->recvtime, name, it->fromtel, it->smsmsg, QString());
        ++m_state.received;
        m_sink.countersChanged();
        SmsListRow row;
        row.content = it->smsmsg;
        row.number = withoutCountryCode(it->fromtel);
        row.dateTime = it->recvtime;
        row.name = name;
        row.device = QStringLiteral("短信网关");
        m_sink.addIncoming(row);
    }
    if (!messages.isEmpty())
        m_sink.notify(notificationText(int(messages.size()), Clock::now()));
    return int(messages.size());
}
