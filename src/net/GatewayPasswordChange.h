#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The logic of the gateway password window, in three steps so the service call can
// run away from the user-interface thread: check() before, call() (blocking) and
// apply() after.
class GatewayPasswordChange
{
public:
    enum class Icon { Information, Warning, Error };
    struct Message
    {
        Icon icon;
        QString caption;
        QString text;
    };

    // gateway: 1 SmsService, 2 TeleService.
    explicit GatewayPasswordChange(int gateway);
    int gateway() const { return m_gateway; }

    enum class Problem { None, EmptyNewPassword, Mismatch, NotConnected };
    // The checks on the entered texts, then whether the gateway's program-wide
    // interface exists.
    Problem check(const QString& newPassword, const QString& confirmation) const;
    static Message messageFor(Problem problem);

    // Asks the gateway's program-wide interface to change the password of the account
    // in the program's settings and returns the service's result code. Blocks; throws
    // SoapError (a result text that is not a number included).
    int call(const QString& oldPassword, const QString& newPassword) const;

    // After the call: on success stores the new digest (row and program settings).
    // Returns what to show, nothing for a code the window leaves unanswered. A
    // database failure comes back as an error message.
    std::optional<Message> apply(const QSqlDatabase& db, int code, const QString& newPassword) const;

private:
    int m_gateway;
};
