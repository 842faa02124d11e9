#pragma once

#include <QSqlDatabase>
#include <QString>

class GatewaySettings;

// The logic of the gateway settings window: what its rows show, the checks on OK and
// what OK writes to sys_params and to the program's GatewaySettings.
class GatewaySettingsForm
{
public:
    struct Rows
    {
        QString userName;
        QString password;  // the stored digest, or a new password typed over it
        QString smsSuffix; // without brackets
        QString address;
        int phoneLength = 70;
        int telLength = 58;
    };

    struct Outcome
    {
        bool saved = false;
        QString message; // "保存成功", a check's message or the database error
    };

    // gateway: 1 SmsService, 2 TeleService.
    explicit GatewaySettingsForm(int gateway);
    int gateway() const { return m_gateway; }

    Rows load(const GatewaySettings& settings) const;
    // The message of the first check that fails, empty when all pass. Only a row with
    // no characters at all counts as empty.
    static QString validate(const Rows& rows);
    // Checks, then writes every row in one transaction and updates the program's
    // settings; on a check or database failure nothing is changed. A password row of
    // 32 characters or more that is not the stored digest is refused as too long.
    Outcome save(const QSqlDatabase& db, const Rows& rows) const;

    static QString savedMessage() { return QStringLiteral("保存成功"); }
    static QString tooLongMessage() { return QStringLiteral("密码不能超过31个字符"); }

private:
    int m_gateway;
};
