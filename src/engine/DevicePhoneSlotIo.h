#pragma once

#include "engine/PhoneSlotIo.h"

class PhoneSlot;

// A device slot's phone, through the slot's own worker thread.
class DevicePhoneSlotIo : public PhoneSlotIo
{
public:
    explicit DevicePhoneSlotIo(PhoneSlot& device);

    int sendPart(const SmsMessage& part, int timeoutSeconds) override;
    bool nextMessage(SmsMultiPart& message, bool start) override;
    int deleteMessage(const SmsMessage& message) override;

private:
    PhoneSlot& m_device;
};
