#pragma once

#include <QDateTime>
#include <QString>

class EngineSink;
class PhoneSlotIo;
class SmsGateway;
class SmsRecordStore;
struct EngineState;

// Received SMS: read from a phone or fetched from the gateway, stored with Status
// "接收" and the matching customer's name, counted and listed.
class IncomingSms
{
public:
    IncomingSms(SmsRecordStore& store, EngineState& state, EngineSink& sink);

    // Walks every message the phone holds. A message the phone lets us take (not a
    // status report, not 8-bit data) is stored and then deleted from the phone; one
    // that could not be stored stays on the phone and is read again next time. A
    // takeable message we do not want is deleted unstored; the others stay.
    // Returns the number stored.
    int drainPhone(PhoneSlotIo& phone, const QString& port);

    // Fetches the gateway's received SMS (a failed call counts as none), stores them
    // last first, and asks for the notification when any came. Returns the number.
    int receiveFromGateway(SmsGateway& gateway);

    // Line feeds become "~", carriage returns blanks, so the text fits one list line.
    static QString storedText(const QString& text);
    static QString withoutCountryCode(const QString& number);
    static QString notificationText(int count, const QDateTime& now);

private:
    SmsRecordStore& m_store;
    EngineState& m_state;
    EngineSink& m_sink;
};
