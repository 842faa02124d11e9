#pragma once

#include "phone/PhoneLibrary.h"

#include <QMutex>
#include <QStringList>
#include <memory>

// What the dummy phone cannot do, put around a real layer: a phone asking for its PIN
// and refusing wrong ones, a connection that fails, a send that fails, a phone that
// goes away. The test keeps the shared Plan and changes it while the slot runs.
class FaultInjectingPhoneLibrary : public PhoneLibrary
{
public:
    struct Plan
    {
        mutable QMutex mutex;
        int connectResult = 1;            // other than 1: opening fails with this code
        int securityType = -1;            // reported after connecting; -1 = what the phone says
        QStringList acceptedPins;         // codes the phone takes
        int pinRefusal = 23;              // the library's answer to any other code
        int sendResult = 1;               // other than 1: every send fails with this code
        bool dropConnection = false;      // the next service() finds the phone gone
        bool manufacturerUnknown = false; // the phone gives no manufacturer
        bool modelUnknown = false;        // the phone gives no model name
        std::optional<double> firmware;   // the version the phone gives instead of its own
        QStringList enteredPins;          // every code entered, in order
        int sendCalls = 0;
        int sendsBeforeLoss = -1;    // this many sends go out, then the phone is gone; -1 never
        QList<SmsMessage> sentParts; // every part that went to the phone, in order
    };

    FaultInjectingPhoneLibrary(std::unique_ptr<PhoneLibrary> inner, std::shared_ptr<Plan> plan);

    int startConnection(const PhoneConnectionParams& params, Callbacks callbacks) override;
    void endConnection() override;
    bool getNextSmsMessage(SmsMultiPart& message, bool start) override;
    int deleteSmsMessage(const SmsMessage& message) override;
    int sendSmsMessage(const SmsMessage& part, int timeoutSeconds) override;
    int enterSecurityCode(const SecurityCode& code) override;
    std::optional<QString> getManufacturer() override;
    std::optional<QString> getModelName() override;
    std::optional<QString> getImei() override;
    std::optional<double> getFirmwareVersion() override;
    void service() override;

    // A factory wrapping libgammu.
    static PhoneLibraryFactory factory(std::shared_ptr<Plan> plan);

private:
    std::unique_ptr<PhoneLibrary> m_inner;
    std::shared_ptr<Plan> m_plan;
    Callbacks m_callbacks;
    bool m_up = false;
};
