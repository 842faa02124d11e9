#pragma once

#include <QString>

class EngineSink;
class SmsGateway;
class SmsRecordStore;
class SoapError;
struct EngineState;

// One send pass through the mobile SMS gateway: the balance first, then one SmsSend
// per queued row and number. A refused SMS (a result code or a SOAP fault) counts as
// a failed attempt and ends the pass, so the next row waits for the next one. An
// outcome that leaves open whether the SMS went out (no answer in time, a connection
// closed after the request, a reply that cannot be read) counts as an attempt too and
// pauses sending until the gateway starts again. A call that never reached the
// gateway ends the pass and leaves the row as it was.
class GatewaySendPass
{
public:
    struct Settings
    {
        int retries = 2; // SMSSendingRetries
        QString suffix;  // appended to every text, e.g. "[店名]"
    };

    // Below this (hundredths of a yuan) sending pauses.
    static constexpr int minimumBalance = 10;
    // No telephone number is longer; a longer one is a typing error, never sent.
    static constexpr int maxNumberLength = 20;
    // The event-log code of an outcome the gateway never reported ("原因不明").
    static constexpr int unknownResult = -1;

    GatewaySendPass(SmsRecordStore& store, EngineState& state, EngineSink& sink);

    // Returns the number of rows handled. A call that never reached the gateway
    // (SoapError) is thrown after the row's status cell shows it, as is a failed
    // balance check.
    int run(SmsGateway& gateway, const Settings& settings);

    // The number as the gateway wants it: NormalizeForGateway, then a leading "0"
    // dropped unless it is a fixed-line number.
    static QString gatewayNumber(const QString& phoneNumber);

    // The stored text as the gateway gets it: trimmed, ending at a NUL, without the
    // characters an XML request cannot carry.
    static QString gatewayText(const QString& content);

    // Whether the gateway may have received the call that failed so.
    static bool mayHaveArrived(const SoapError& error);

private:
    SmsRecordStore& m_store;
    EngineState& m_state;
    EngineSink& m_sink;
};
