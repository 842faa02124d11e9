/*
 * Keeps the participant list, the running conference's task id and its host in digits only. It
 * drives a conference through check, request, start on another thread and apply, then repeats
 * pollRequest, poll and applyPoll until the host's state ends it. The task id is what running()
 * tests: apply sets it on success and resets it on failure, and applyPoll resets it when the host
 * drops.
 */
#include "ConferenceSession.h"

#include "ResultCodes.h"
#include "SoapError.h"
#include "TeleTaskLog.h"
#include "util/PhoneNumbers.h"

namespace {

const QString duplicateText = QStringLiteral("该号码已参会人员中！");

} // namespace

QString ConferenceSession::stateText(int code)
{
    switch (code) {
    case Waiting:
        return QStringLiteral("等待呼叫");
    case Calling:
        return QStringLiteral("正在呼叫");
    case Online:
        return QStringLiteral("在线");
    case HungUp:
        return QStringLiteral("已断线");
    case Failed:
        return QStringLiteral("呼叫失败");
    default:
        return QStringLiteral("未知状态(%1)").arg(code);
    }
}

// Starting from noTask means no conference is running and pollRequest yields nothing.
ConferenceSession::ConferenceSession()
    : m_participants({QStringLiteral("电话号码"), QStringLiteral("客户名称"), QStringLiteral("状态")})
    , m_taskId(TeleAccess::noTask())
{}

std::optional<TeleMessage> ConferenceSession::addTyped(const QString& number)
{
    const QString digits = digitsOnly(number);
    // Both the test and the stored row use the digits, so a number typed with dashes matches one
    // already stored without them.
    if (m_participants.containsNumber(digits))
        return TeleMessage::information(duplicateText);
    m_participants.append({digits, QString(), QString()});
    return std::nullopt;
}

std::optional<TeleMessage> ConferenceSession::addPicked(const QStringList& numbers, const QStringList& names)
{
    if (numbers.isEmpty())
        return TeleMessage::warning(QStringLiteral("该客户无电话号码或没有选择客户！"));
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // The presence test takes the number as picked, the row its digits.
        if (!m_participants.containsNumber(numbers.at(i)))
            m_participants.append({digitsOnly(numbers.at(i)), names.value(i), QString()});
    }
    return std::nullopt;
}

ConferenceSession::Problem ConferenceSession::check(const QString& host) const
{
    // The order decides which warning shows when several apply: account first, then host, then a
    // running conference.
    if (!TeleAccess::accountComplete())
        return Problem::MissingAccount;
    if (host.trimmed().isEmpty())
        return Problem::NoHost;
    if (running())
        return Problem::Running;
    return Problem::None;
}

ConferenceSession::Problem ConferenceSession::checkInterface()
{
    return TeleAccess::credentials().service ? Problem::None : Problem::NoInterface;
}

TeleMessage ConferenceSession::messageFor(Problem problem)
{
    switch (problem) {
    case Problem::MissingAccount:
        return TeleMessage::warning(TeleAccess::missingAccountText());
    case Problem::NoHost:
        return TeleMessage::warning(QStringLiteral("请输入主持人号码，固话请加区号！"));
    case Problem::Running:
        return TeleMessage::warning(QStringLiteral("会议正在进行中！\r如要结束会议，请挂机！"));
    case Problem::NoInterface:
        return TeleMessage::warning(QStringLiteral("电话会议申请失败，请检查计算机是否联网!"));
    case Problem::None:
        break;
    }
    return {};
}

QString ConferenceSession::startQuestion()
{
    return QStringLiteral("确定要开始电话会议吗？\r\r\r\n主持人可随时挂机中止会议！");
}

ConferenceSession::Request ConferenceSession::request(const QString& host) const
{
    // Phones are taken from the list as stored, trimmed but not reduced to digits; totel records
    // the same numbers for the task log.
    Request r{TeleAccess::credentials(), digitsOnly(host), {}, {}};
    for (const QString& number : m_participants.numbers())
        r.phones.append(number.trimmed());
    r.totel = TeleTaskLog::numberList(r.phones);
    return r;
}

ConfResult ConferenceSession::start(const Request& request)
{
    const TeleAccess::Credentials& c = request.credentials;
    // A missing service surfaces as a Transport SoapError that carries the no-interface warning
    // text, like a failed network call.
    if (!c.service)
        throw SoapError(SoapError::Kind::Transport, messageFor(Problem::NoInterface).text);
    return c.service->AddConfMeeting(c.account, c.digest, request.host, request.phones);
}

TeleMessage ConferenceSession::apply(const QSqlDatabase& db, const Request& request, const ConfResult& result,
                                     const QString& hostAsTyped)
{
    const QString host = hostAsTyped.trimmed();
    if (!host.isEmpty() && !m_hostNumbers.contains(host))
        m_hostNumbers.append(host);
    // A failed request also drops any earlier task id, so running() turns false.
    if (result.Result != ResultCodes::success) {
        m_taskId = TeleAccess::noTask();
        return TeleMessage::warning(QStringLiteral("申请失败，请检查用户名和密码是否正确！"));
    }
    // The task id is set before logging, so a conference whose log write fails still runs and is
    // still polled.
    m_taskId = result.ConfTaskID;
    // Stored as the request's digits, which applyPoll compares with the trimmed CallPhone of each
    // state.
    m_host = request.host;
    QString error;
    if (!TeleTaskLog::add(db, TeleTaskLog::Kind::Conference, result.ConfTaskID, request.host, request.totel,
                          QString(), &error))
        return TeleMessage::error(QStringLiteral("电话会议请求已发送，但无法记录该任务：") + error);
    return TeleMessage::information(QStringLiteral("电话会议请求已发送成功，请稍候！"));
}

std::optional<ConferenceSession::PollRequest> ConferenceSession::pollRequest() const
{
    TeleAccess::Credentials credentials = TeleAccess::credentials();
    // Credentials are read fresh for each poll. No request is made while stopped or without a
    // service, which is why poll calls the service without a test of its own.
    if (!running() || !credentials.service)
        return std::nullopt;
    return PollRequest{std::move(credentials), m_taskId};
}

ArrayOfConfStateResult ConferenceSession::poll(const PollRequest& request)
{
    const TeleAccess::Credentials& c = request.credentials;
    return c.service->ConfStateSearch(c.account, c.digest, request.taskId);
}

ConferenceSession::PollOutcome ConferenceSession::applyPoll(const ArrayOfConfStateResult& states)
{
    // A linear search for an exact match on the trimmed CallPhone; the first matching state wins.
    const auto find = [&](const QString& number) -> const ConfStateResult* {
        for (const ConfStateResult& state : states)
            if (state.CallPhone.trimmed() == number)
                return &state;
        return nullptr;
    };
    // Participants missing from the reply keep the state text they already had.
    for (int row = 0; row < m_participants.rowCount(); ++row)
        if (const ConfStateResult* state = find(m_participants.rows().at(row).number))
            m_participants.setState(row, stateText(state->Result));

    PollOutcome outcome;
    const ConfStateResult* host = find(m_host);
    // When the reply has no row for the host, the caption stays unset and polling goes on.
    if (!host)
        return outcome;
    outcome.caption = QStringLiteral("主持人：") + stateText(host->Result);
    // Only HungUp or Failed from the host ends the conference; the participants' own codes never
    // stop it. All rows then read "断线", whatever the reply said for them.
    if (host->Result == HungUp || host->Result == Failed) {
        m_taskId = TeleAccess::noTask();
        outcome.caption = QStringLiteral("会议结束！");
        outcome.finished = true;
        for (int row = 0; row < m_participants.rowCount(); ++row)
            m_participants.setState(row, QStringLiteral("断线"));
    }
    return outcome;
}
