#pragma once

#include <QDateTime>
#include <QString>

class EngineSink;
class PhoneSlot;
class SmsRecordStore;
struct EngineState;
struct QueuedSms;

// One send pass through a phone: every queued row that is due is split into the
// parts its text needs (at most SMSNumber), sent part by part, and its outcome
// written back. A failure moves on to the next row, unless the phone is no longer
// connected; the stop request ends the pass after the row being handled.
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
    // The code of a text the phone library cannot split into parts at all; the
    // library's own codes are all positive.
    static constexpr int unsplittableResult = -1;
    // No telephone number is longer; a longer one is a typing error, never sent.
    static constexpr int maxNumberLength = 20;

    PhoneSendPass(SmsRecordStore& store, EngineState& state, EngineSink& sink);

    // Returns the number of rows handled.
    int run(PhoneSlot& phone, const Settings& settings);

    // Whether a row with this SmsDeport may leave now: no time, a time that cannot
    // be read, or one that has come.
    static bool isDue(const QString& deport, const QDateTime& now);

private:
    // False when the pass must end: the outcome could not be written or the phone
    // has gone.
    bool sendRow(PhoneSlot& phone, const Settings& settings, const QueuedSms& row);

    SmsRecordStore& m_store;
    EngineState& m_state;
    EngineSink& m_sink;
};
