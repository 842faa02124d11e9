#pragma once

#include "NumberHistory.h"
#include "TeleAccess.h"
#include "TeleMessage.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

// The call-back call: the gateway rings the local number and, once it answers, the
// other party, who sees the local number. The logic of the network call window and of
// the dial operation the customer windows use, in steps so that the request itself can
// run away from the user-interface thread: check, request (blocking), apply.
class NetworkCall
{
public:
    // The histories live in the program home's Config/ folder.
    NetworkCall();
    // For tests: the histories at these paths.
    NetworkCall(const QString& localHistoryPath, const QString& otherHistoryPath);

    NumberHistory& localNumbers() { return m_local; }
    NumberHistory& otherNumbers() { return m_other; }
    // The task id of the last accepted call, TeleAccess::noTask() when there is none.
    const QString& taskId() const { return m_taskId; }

    enum class Problem {
        None,
        MissingAccount,
        NoLocalNumber,
        NoOtherNumber,
        NoInterface,
        MissingNumbers, // the dial operation's one message for either number missing
    };
    // The window's checks, in order: account, local number, other number, interface.
    static Problem check(const QString& local, const QString& other);
    // The dial operation's: both numbers, then the interface; the account is not tested.
    static Problem checkDial(const QString& local, const QString& other);
    static TeleMessage messageFor(Problem problem);

    struct Request
    {
        TeleAccess::Credentials credentials;
        QString caller; // the local number, digits only
        QString called; // the other party's, digits only
    };
    static Request request(const QString& local, const QString& other);
    // Blocks; throws SoapError.
    static CallResult call(const Request& request);
    // After the reply: logs an accepted call and keeps its task id, forgets it for a
    // refused one. Returns what to show.
    TeleMessage apply(const QSqlDatabase& db, const Request& request, const CallResult& result);

    // The window's step after every reply: each trimmed number new to its history is
    // added at its end.
    void remember(const QString& local, const QString& other);
    // Picked customers' numbers go to the top of the other-party history, the last
    // picked first. No numbers: the warning to show.
    std::optional<TeleMessage> addPicked(const QStringList& numbers);

    // Both histories, cut to their first entries. False with *error when one failed.
    bool saveHistories(QString* error);

private:
    NumberHistory m_local;
    NumberHistory m_other;
    QString m_taskId;
};
