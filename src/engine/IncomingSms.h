#pragma once

#include "net/SmsServiceTypes.h"

#include <QDateTime>
#include <QString>

class EngineSink;
class IncomingSpool;
class PhoneSlot;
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
    int drainPhone(PhoneSlot& phone, const QString& port);

    // Stores what the spool holds, then fetches the gateway's received SMS (a failed
    // call counts as none) and stores them last first; a message is counted, listed
    // and announced only once it is stored, and one the database refused goes to the
    // spool. Returns the number stored.
    int receiveFromGateway(SmsGateway& gateway, const IncomingSpool& spool);

    // The gateway's recvtime in the database's date form; receivedAt when it cannot
    // be read.
    static QString storedTime(const QString& recvtime, const QDateTime& receivedAt);

    // Line feeds become "~", carriage returns blanks, so the text fits one list line.
    static QString storedText(const QString& text);
    static QString withoutCountryCode(const QString& number);
    static QString notificationText(int count, const QDateTime& now);

private:
    static constexpr int noDevice = -1;

    bool takeFromGateway(const stRecvSms& message);

    SmsRecordStore& m_store;
    EngineState& m_state;
    EngineSink& m_sink;
};
