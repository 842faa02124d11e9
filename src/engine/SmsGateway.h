#pragma once

#include "net/SmsServiceTypes.h"

#include <QString>

// What the engine does with the mobile SMS gateway. The calls block; a transport
// failure or a SOAP fault throws (SoapError).
class SmsGateway
{
public:
    virtual ~SmsGateway() = default;

    // In hundredths of a yuan.
    virtual int balance() = 0;
    // One number per call; 0 sent, any other value the result code (SmsService's result codes).
    virtual int send(const QString& startTime, const QString& content, const QString& number) = 0;
    virtual ArrayOfStRecvSms receive() = 0;
};
