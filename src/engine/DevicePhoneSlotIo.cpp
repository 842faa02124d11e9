/*
 * Forwards PhoneSlotIo's three calls to the PhoneSlot methods of the same purpose, unchanged. The
 * slot is held by reference and must outlive this object.
 */
#include "DevicePhoneSlotIo.h"

#include "phone/PhoneSlot.h"

DevicePhoneSlotIo::DevicePhoneSlotIo(PhoneSlot& device)
    : m_device(device)
{}

int DevicePhoneSlotIo::sendPart(const SmsMessage& part, int timeoutSeconds)
{
    return m_device.sendSmsMessage(part, timeoutSeconds);
}

bool DevicePhoneSlotIo::nextMessage(SmsMultiPart& message, bool start)
{
    return m_device.getNextSmsMessage(message, start);
}

int DevicePhoneSlotIo::deleteMessage(const SmsMessage& message)
{
    return m_device.deleteSmsMessage(message);
}
