#pragma once

#include <QString>

class EngineSink;
class PhoneSlotIo;
class SmsRecordStore;
struct EngineState;

// One send pass through a phone: every queued row is split into the parts its text
// needs (at most SMSNumber), sent part by part, and its outcome written back. A
// failure moves on to the next row, unless the phone is no longer connected; the
// stop request ends the pass after the row being handled.
class PhoneSendPass
{
public:
    struct Settings
    {
        int slot = 1;
        QString port;     // written as CommName and shown as the device
        int maxParts = 1; // SMSNumber
        int timeoutSeconds = 30;
        int retries = 2; // SMSSendingRetries
    };

    // The code a part gets when its number is too short to be sent.
    static constexpr int tooShortResult = 27;

    PhoneSendPass(SmsRecordStore& store, EngineState& state, EngineSink& sink);

    // Returns the number of rows handled.
    int run(PhoneSlotIo& phone, const Settings& settings);

private:
    SmsRecordStore& m_store;
    EngineState& m_state;
    EngineSink& m_sink;
};
