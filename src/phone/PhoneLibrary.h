#pragma once

#include "phone/PhoneRecords.h"

#include <functional>
#include <memory>

// The operations the engine needs from a phone library, for one phone. An object is
// used on one thread only (its device slot's worker): the library blocks on serial
// I/O, so nothing else ever waits on it directly. Callbacks are invoked on that same
// thread, from inside startConnection() and service().
class PhoneLibrary
{
public:
    struct Callbacks
    {
        std::function<void(bool connected, int result)> phoneState;
        std::function<void(int type)> security; // 0 state unknown, 2 PIN wanted
        std::function<void()> messages;         // messages are waiting on the phone
    };

    virtual ~PhoneLibrary() = default;

    // Opens the connection and reports the outcome through phoneState (with the
    // library's result code when it failed), then the security state. Returns the
    // result of opening.
    virtual int startConnection(const PhoneConnectionParams& params, Callbacks callbacks) = 0;
    virtual void endConnection() = 0;
    // start: first call of a pass over the phone's messages. True while a message came
    // back; it is the first part of 'message'.
    virtual bool getNextSmsMessage(SmsMultiPart& message, bool start) = 0;
    virtual int deleteSmsMessage(const SmsMessage& message) = 0;
    // Sends one part and waits up to timeoutSeconds for the network's answer.
    virtual int sendSmsMessage(const SmsMessage& part, int timeoutSeconds) = 0;
    virtual int enterSecurityCode(const SecurityCode& code) = 0;
    virtual std::optional<QString> getManufacturer() = 0;
    virtual std::optional<QString> getModelName() = 0;
    virtual std::optional<QString> getImei() = 0;
    virtual std::optional<double> getFirmwareVersion() = 0;
    // Called regularly by the worker: reads what the phone sent on its own, notices a
    // phone that went away and asks for waiting messages where it does not tell.
    virtual void service() = 0;
};

using PhoneLibraryFactory = std::function<std::unique_ptr<PhoneLibrary>()>;
