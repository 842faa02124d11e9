/*
 * Adapts SmsGateway to SmsService: each call forwards to the matching service call with the stored
 * account name and password digest, and returns the service's result unchanged.
 */
#include "SoapSmsGateway.h"

#include "net/SmsService.h"

SoapSmsGateway::SoapSmsGateway(std::shared_ptr<SmsService> service, QString userName, QString passwordDigest)
    : m_service(std::move(service))
    , m_userName(std::move(userName))
    , m_password(std::move(passwordDigest))
{}

int SoapSmsGateway::balance()
{
    return m_service->GetBalance(m_userName, m_password);
}

int SoapSmsGateway::send(const QString& startTime, const QString& content, const QString& number)
{
    // The single number goes to the service as a one-element list.
    return m_service->SmsSend(m_userName, m_password, startTime, content, QStringList{number});
}

ArrayOfStRecvSms SoapSmsGateway::receive()
{
    return m_service->GetRecvSMS(m_userName, m_password);
}
