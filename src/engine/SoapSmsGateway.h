#pragma once

#include "engine/SmsGateway.h"

#include <memory>

class SmsService;

// The gateway through the program's SmsService interface and the account's name and
// password digest.
class SoapSmsGateway : public SmsGateway
{
public:
    SoapSmsGateway(std::shared_ptr<SmsService> service, QString userName, QString passwordDigest);

    int balance() override;
    int send(const QString& startTime, const QString& content, const QString& number) override;
    ArrayOfStRecvSms receive() override;

private:
    std::shared_ptr<SmsService> m_service;
    QString m_userName;
    QString m_password;
};
