#pragma once

#include "phone/PhoneRecords.h"

// What the engine does with one connected phone: send a part, walk the messages it
// holds, delete one. The calls block until the phone answers, so only the send
// thread makes them.
class PhoneSlotIo
{
public:
    virtual ~PhoneSlotIo() = default;

    // 1 when sent; any other value is the failure code shown to the user.
    virtual int sendPart(const SmsMessage& part, int timeoutSeconds) = 0;
    // start: the first call of a walk. True while a message came back.
    virtual bool nextMessage(SmsMultiPart& message, bool start) = 0;
    virtual int deleteMessage(const SmsMessage& message) = 0;
};
