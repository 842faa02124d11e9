#pragma once

#include "TeleAccess.h"
#include "TeleMessage.h"
#include "TeleNumberListModel.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

// The teleconference: the gateway rings the host and the participants together, then
// the window follows every participant's state until the host hangs up. The logic of
// the conference window, in steps so that the requests can run away from the
// user-interface thread: check, request (blocking), apply.
class ConferenceSession
{
public:
    // The wait before the first state query, and between the later ones.
    static constexpr int firstPollMs = 3000;
    static constexpr int nextPollMs = 5000;

    // Conference state codes.
    enum State { Waiting = 0, Calling = 1, Online = 2, HungUp = 3, Failed = 4 };
    // "等待呼叫" … "呼叫失败"; a code outside them "未知状态(<code>)".
    static QString stateText(int code);

    ConferenceSession();

    TeleNumberListModel& participants() { return m_participants; }
    // The host numbers offered for choice; new ones are added after each request.
    const QStringList& hostNumbers() const { return m_hostNumbers; }
    const QString& taskId() const { return m_taskId; }
    bool running() const { return m_taskId != TeleAccess::noTask(); }

    // "输入": the typed number, digits only. A duplicate: the notice to show.
    std::optional<TeleMessage> addTyped(const QString& number);
    // "查询": the picked customers' numbers (digits only) with their names, those not
    // listed yet. No numbers: the warning to show.
    std::optional<TeleMessage> addPicked(const QStringList& numbers, const QStringList& names);
    static QString removeQuestion() { return QStringLiteral("确定要删除吗？"); }
    void removeAt(int row) { m_participants.removeAt(row); }
    void clear() { m_participants.clear(); }

    enum class Problem { None, MissingAccount, NoHost, Running, NoInterface };
    // Before the question: account, host number, a conference already running.
    Problem check(const QString& host) const;
    // After it: the interface.
    static Problem checkInterface();
    static TeleMessage messageFor(Problem problem);
    static QString startQuestion();

    struct Request
    {
        TeleAccess::Credentials credentials;
        QString host; // digits only
        QStringList phones;
        QString totel;
    };
    Request request(const QString& host) const;
    // Blocks; throws SoapError.
    static ConfResult start(const Request& request);
    // After the reply: an accepted conference is logged and runs; the host number is
    // remembered either way. Returns what to show.
    TeleMessage apply(const QSqlDatabase& db, const Request& request, const ConfResult& result,
                      const QString& hostAsTyped);

    struct PollRequest
    {
        TeleAccess::Credentials credentials;
        QString taskId;
    };
    // Nothing to ask while no conference runs or the program has no interface.
    std::optional<PollRequest> pollRequest() const;
    // Blocks; throws SoapError.
    static ArrayOfConfStateResult poll(const PollRequest& request);

    struct PollOutcome
    {
        std::optional<QString> caption; // the window's new caption
        bool finished = false;          // the host hung up: polling stops
    };
    // Puts the states into the list and follows the host.
    PollOutcome applyPoll(const ArrayOfConfStateResult& states);

    static QString idleCaption() { return QStringLiteral("电话会议"); }

private:
    TeleNumberListModel m_participants;
    QStringList m_hostNumbers;
    QString m_taskId;
    QString m_host; // the running conference's host, digits only
};
