#pragma once

#include <QString>

class EngineSink;
class SmsGateway;
class SmsRecordStore;
struct EngineState;

// One send pass through the mobile SMS gateway: the balance first, then one SmsSend
// per queued row and number. A refused SMS (a result code or a SOAP fault) counts as
// a failed attempt and ends the pass, so the next row waits for the next one; an
// error of the network ends it too and leaves the row as it was.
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

    GatewaySendPass(SmsRecordStore& store, EngineState& state, EngineSink& sink);

    // Returns the number of rows handled. Errors of the service (SoapError) are
    // thrown after the row's status cell shows them.
    int run(SmsGateway& gateway, const Settings& settings);

    // The number as the gateway wants it: NormalizeForGateway, then a leading "0"
    // dropped unless it is a fixed-line number.
    static QString gatewayNumber(const QString& phoneNumber);

    // The stored text as the gateway gets it: trimmed, ending at a NUL, without the
    // characters an XML request cannot carry.
    static QString gatewayText(const QString& content);

private:
    SmsRecordStore& m_store;
    EngineState& m_state;
    EngineSink& m_sink;
};
