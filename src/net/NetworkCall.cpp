/*
 * Runs a network call in separate steps. check or checkDial validates the input, messageFor turns
 * a problem into text, request captures the credentials and digit-only numbers, call blocks on the
 * gateway, and apply records the outcome. The two number histories are loaded when the object is
 * built. remember and addPicked change them in memory, and saveHistories writes both back. taskId
 * holds the result of the last apply.
 */
#include "NetworkCall.h"

#include "ResultCodes.h"
#include "SoapError.h"
#include "TeleTaskLog.h"
#include "core/ProgramHome.h"
#include "util/PhoneNumbers.h"

NetworkCall::NetworkCall()
    : NetworkCall(ProgramHome::filePath(QStringLiteral("Config/localnbr.txt")),
                  ProgramHome::filePath(QStringLiteral("Config/Tonbr.txt")))
{}

NetworkCall::NetworkCall(const QString& localHistoryPath, const QString& otherHistoryPath)
    : m_local(localHistoryPath)
    , m_other(otherHistoryPath)
    , m_taskId(TeleAccess::noTask())
{
    // The histories are read at construction, so entries() shows the files' contents from the
    // start; a missing or unreadable file leaves that list empty.
    m_local.load();
    m_other.load();
}

NetworkCall::Problem NetworkCall::check(const QString& local, const QString& other)
{
    if (!TeleAccess::accountComplete())
        return Problem::MissingAccount;
    if (local.trimmed().isEmpty())
        return Problem::NoLocalNumber;
    if (other.trimmed().isEmpty())
        return Problem::NoOtherNumber;
    // The interface is tested after the numbers, so a missing number is reported in preference to
    // a missing service.
    if (!TeleAccess::credentials().service)
        return Problem::NoInterface;
    return Problem::None;
}

NetworkCall::Problem NetworkCall::checkDial(const QString& local, const QString& other)
{
    if (local.trimmed().isEmpty() || other.trimmed().isEmpty())
        return Problem::MissingNumbers;
    if (!TeleAccess::credentials().service)
        return Problem::NoInterface;
    return Problem::None;
}

TeleMessage NetworkCall::messageFor(Problem problem)
{
    switch (problem) {
    case Problem::MissingAccount:
        return TeleMessage::warning(TeleAccess::missingAccountText());
    case Problem::NoLocalNumber:
        return TeleMessage::warning(QStringLiteral("请输入本机号码，固话请加区号！"));
    case Problem::NoOtherNumber:
        return TeleMessage::warning(QStringLiteral("请输入对方号码，固话请加区号！"));
    case Problem::NoInterface:
        return TeleMessage::warning(QStringLiteral("呼叫失败，请检查计算机是否联网!"));
    case Problem::MissingNumbers:
        return TeleMessage::error(QStringLiteral("呼叫失败，必须输入本机号码和对方号码！"));
    case Problem::None:
        break;
    }
    // Problem::None has no message and yields a default-constructed TeleMessage.
    return {};
}

NetworkCall::Request NetworkCall::request(const QString& local, const QString& other)
{
    // The credentials are copied at this moment and both numbers pass through digitsOnly, so the
    // local number becomes caller and the other party becomes called.
    return {TeleAccess::credentials(), digitsOnly(local), digitsOnly(other)};
}

CallResult NetworkCall::call(const Request& request)
{
    const TeleAccess::Credentials& c = request.credentials;
    // A Request made without a service throws a Transport SoapError carrying the NoInterface text
    // instead of calling through a null service.
    if (!c.service)
        throw SoapError(SoapError::Kind::Transport, messageFor(Problem::NoInterface).text);
    // The gateway takes the called number first and the caller second, which is the reverse of the
    // Request's field order.
    return c.service->CallTelephone(request.called, request.caller, c.account, c.digest);
}

TeleMessage NetworkCall::apply(const QSqlDatabase& db, const Request& request, const CallResult& result)
{
    // Any result other than success clears the task id, so taskId() never keeps a refused call's
    // id.
    if (result.Result != ResultCodes::success) {
        m_taskId = TeleAccess::noTask();
        return TeleMessage::error(QStringLiteral("呼叫失败，请检查用户名和密码是否正确！"));
    }
    m_taskId = result.CallTaskID;
    QString error;
    // The task id is kept even when logging fails, so the call stays tracked and only the message
    // reports the logging error.
    if (!TeleTaskLog::add(db, TeleTaskLog::Kind::Call, result.CallTaskID, request.caller, request.called,
                          QString(), &error))
        return TeleMessage::error(QStringLiteral("呼叫请求已发送，但无法记录该任务：") + error);
    return TeleMessage::information(QStringLiteral("呼叫请求已发送，正在接通电话，请稍候！"));
}

void NetworkCall::remember(const QString& local, const QString& other)
{
    m_local.appendIfNew(local);
    m_other.appendIfNew(other);
}

std::optional<TeleMessage> NetworkCall::addPicked(const QStringList& numbers)
{
    if (numbers.isEmpty())
        return TeleMessage::warning(QStringLiteral("该客户无电话号码或没有选择客户！"));
    // Each number is put first in turn, so picking A then B leaves the history starting B, A.
    // Duplicates are not removed.
    for (const QString& number : numbers)
        m_other.prepend(number);
    return std::nullopt;
}

bool NetworkCall::saveHistories(QString* error)
{
    // Both saves are attempted even when the first one fails. When both fail, *error ends up
    // holding the other-party history's error.
    const bool local = m_local.save(error);
    QString otherError;
    const bool other = m_other.save(&otherError);
    if (!other)
        *error = otherError;
    return local && other;
}
