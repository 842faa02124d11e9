/*
 * Takes in received SMS from two sources. A PhoneSlot is walked message by message, deleting each
 * message it handles. The SmsGateway hands each message out only once, so any message
 * SmsRecordStore refuses goes to the IncomingSpool. Every stored message gets the customer name
 * looked up by number, raises EngineState::received, triggers countersChanged and adds an incoming
 * row through EngineSink. The static helpers shape the stored text, number and time, and the
 * notification text.
 */
#include "IncomingSms.h"

#include "db/Database.h"
#include "engine/EngineSink.h"
#include "engine/EngineState.h"
#include "engine/IncomingSpool.h"
#include "engine/SmsGateway.h"
#include "engine/SmsRecordStore.h"
#include "phone/PhoneSlot.h"
#include "util/Clock.h"

#include <QRegularExpression>
#include <exception>

IncomingSms::IncomingSms(SmsRecordStore& store, EngineState& state, EngineSink& sink)
    : m_store(store)
    , m_state(state)
    , m_sink(sink)
{}

QString IncomingSms::storedText(const QString& text)
{
    QString result = text;
    // Example: "a\r\nb" becomes "a ~b".
    result.replace(QLatin1Char('\n'), QLatin1Char('~')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return result;
}

QString IncomingSms::withoutCountryCode(const QString& number)
{
    // Only a literal "+86" is removed; "0086" or "86" prefixes pass unchanged.
    return number.startsWith(QLatin1String("+86")) ? number.mid(3) : number;
}

QString IncomingSms::notificationText(int count, const QDateTime& now)
{
    return QStringLiteral("接收时间: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
           + QStringLiteral("\r接收到") + QString::number(count)
           + QStringLiteral("条短信，请到今日短信或短信记录查询里查看！");
}

int IncomingSms::drainPhone(PhoneSlot& phone, const QString& port)
{
    int stored = 0;
    SmsMultiPart message;
    // start is true only on the first call, so the phone begins its walk once. The loop ends when
    // getNextSmsMessage returns false.
    for (bool start = true; phone.getNextSmsMessage(message, start); start = false) {
        if (message.parts.isEmpty())
            continue;
        const SmsMessage& first = message.parts.first();
        // A message not marked mayBeTaken is neither stored nor deleted.
        if (!first.mayBeTaken)
            continue;
        // Only the first part's text, number and time are used for the stored row.
        const bool wanted = first.kind != SmsKind::StatusReport && first.coding != SmsCoding::EightBit;
        if (wanted) {
            const QString text = storedText(first.text);
            const QString number = withoutCountryCode(first.number);
            const QString name = m_store.customerName(number);
            // continue skips the delete below, so the message stays on the phone for the next
            // drain.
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
        // Reached both after storing and for a takeable message that is not wanted.
        phone.deleteSmsMessage(first);
    }
    return stored;
}

QString IncomingSms::storedTime(const QString& recvtime, const QDateTime& receivedAt)
{
    // Date and time as gateways write them: dashes, slashes or dots, with or without
    // leading zeros, seconds, a "T", fractions of a second or a UTC offset; or fourteen
    // digits in a row.
    static const QRegularExpression usual(QStringLiteral(
            R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:[.,]\d+)?)?)"
            R"(\s*(Z|[+-]\d{2}:?\d{2})?$)"));
    static const QRegularExpression compact(
            QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})$)"));
    const QString text = recvtime.trimmed();
    // Example: a value with slashes, a one-digit month and no seconds matches usual, leaving
    // capture 6 empty, and toInt turns that into 0 seconds.
    QRegularExpressionMatch m = usual.match(text);
    if (!m.hasMatch())
        m = compact.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // A date with no time leaves captures 4 to 6 empty, so it is read as midnight.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (date.isValid() && time.isValid()) {
            QDateTime at(date, time);
            // The index is below 7 when the zone group did not take part; compact has only six
            // groups.
            const QString zone = m.lastCapturedIndex() >= 7 ? m.captured(7) : QString();
            if (!zone.isEmpty()) {
                int offset = 0;
                if (zone != QLatin1String("Z")) {
                    const QString digits = QString(zone).remove(QLatin1Char(':'));
                    // Example: "+0530" gives 5*3600 + 30*60 = 19800 seconds; "-08:00" becomes
                    // "-0800" and gives -28800.
                    offset = (digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60)
                             * (digits.startsWith(QLatin1Char('-')) ? -1 : 1);
                }
                // A time given with an offset is converted to local time; a time without one is
                // taken as local already.
                at = QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
            }
            // Out-of-range parts, such as month 13, fail isValid and fall through to receivedAt.
            return at.toString(Database::dateTimeFormat());
        }
    }
    return receivedAt.toString(Database::dateTimeFormat());
}

bool IncomingSms::takeFromGateway(const stRecvSms& message)
{
    const QString name = m_store.customerName(message.fromtel);
    if (!m_store.storeIncoming(message.recvtime, name, message.fromtel, message.smsmsg, QString()))
        return false;
    ++m_state.received;
    m_sink.countersChanged();
    SmsListRow row;
    row.content = message.smsmsg;
    row.number = withoutCountryCode(message.fromtel);
    // The row keeps fromtel as received; only the list row drops "+86".
    row.dateTime = message.recvtime;
    row.name = name;
    row.device = QStringLiteral("短信网关");
    m_sink.addIncoming(row);
    return true;
}

int IncomingSms::receiveFromGateway(SmsGateway& gateway, const IncomingSpool& spool)
{
    // What an earlier receive could not store comes first: it is older.
    int stored = int(spool.drain([this](const stRecvSms& m) { return takeFromGateway(m); }).size());

    ArrayOfStRecvSms messages;
    try {
        // Any std::exception from receive counts as an empty fetch, so the spool drain and the
        // notification still happen.
        messages = gateway.receive();
    } catch (const std::exception&) {
        messages.clear();
    }
    // One fallback time for the whole batch, used for every recvtime that cannot be read.
    const QDateTime receivedAt = Clock::now();
    ArrayOfStRecvSms refused;
    // Iterated from the end, so the last element of the gateway's list is stored first.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        stRecvSms message = *it;
        message.recvtime = storedTime(message.recvtime, receivedAt);
        if (takeFromGateway(message))
            ++stored;
        else
            refused.append(message);
    }
    // The gateway has let go of these: the spool is their only copy.
    QString error;
    if (!spool.append(refused, &error))
        m_sink.deviceEvent(noDevice, QStringLiteral("收到的短信无法保存：") + error);
    // The count includes messages drained from the spool.
    if (stored > 0)
        m_sink.notify(notificationText(stored, Clock::now()));
    return stored;
}
