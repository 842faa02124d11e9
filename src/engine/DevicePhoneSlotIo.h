#pragma once

#include "engine/PhoneSlotIo.h"

class TGammuGSMDevice;

// A device slot's phone, through the slot's own worker thread.
class DevicePhoneSlotIo : public PhoneSlotIo
{
public:
    explicit DevicePhoneSlotIo(TGammuGSMDevice& device);

    int sendPart(const SmsMessage& part, int timeoutSeconds) override;
    bool nextMessage(SmsMultiPart& message, bool start) override;
    int deleteMessage(const SmsMessage& message) override;

private:
    TGammuGSMDevice& m_device;
};
