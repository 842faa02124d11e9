#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// The in-memory copy of both gateways' settings (sys_params rows -3 … -13, -101,
// -102). One copy serves the whole program: the SMS monitor loads it at its creation,
// the gateway windows keep it in step with the rows they write. current() and the
// setters lock, so the send thread may read it while a window writes.
class GatewaySettings
{
public:
    struct Account
    {
        QString userName;
        QString passwordDigest;
        QString address;

        // A proxy is made only for an account whose three values are not blank.
        bool complete() const;
    };

    Account gateway1;  // SmsService
    Account gateway2;  // TeleService
    QString smsSuffix; // with its square brackets, or empty
    int mobileBillingLength = 70;
    int fixedLineBillingLength = 58;
    QString callBackPrefix; // row -8

    // gateway: 1 or 2; anything else is taken as 1.
    Account& account(int gateway) { return gateway == 2 ? gateway2 : gateway1; }
    const Account& account(int gateway) const { return gateway == 2 ? gateway2 : gateway1; }

    // The sys_params types that hold a gateway's values.
    static int addressType(int gateway);
    static int userType(int gateway);
    static int passwordType(int gateway);

    // The rows as they are; a missing row reads as its initial value.
    static GatewaySettings read(const QSqlDatabase& db);
    // Creates every missing row first (the SMS monitor's upgrade), then reads. Empty
    // with *error set when the upgrade fails.
    static std::optional<GatewaySettings> ensureAndRead(const QSqlDatabase& db, QString* error);

    // The program's copy.
    static GatewaySettings current();
    static void setCurrent(const GatewaySettings& settings);
    // Changes the program's copy in place, under its lock.
    static void update(const std::function<void(GatewaySettings&)>& change);
};
