/*
 * Translates between the gateway settings window and storage. load() turns one gateway's account
 * and the shared SMS values into rows. validate() checks the three required rows. save() writes
 * the rows to sys_params in one transaction and then copies them into the program's
 * GatewaySettings. The password row holds either the stored digest or a newly typed password, told
 * apart by length against PasswordDigest::length. The SMS suffix and both billing lengths are
 * shared, so saving either gateway's window writes them.
 */
#include "GatewaySettingsForm.h"

#include "GatewaySettings.h"
#include "PasswordDigest.h"
#include "db/SysParams.h"

#include <QSqlError>
#include <QSqlQuery>
#include <utility>
#include <vector>

namespace {

// For "[abc]" this gives "abc"; a stored value shorter than two characters shows as empty.
QString withoutBrackets(const QString& suffix)
{
    // The stored form is "[suffix]"; the row shows what is inside.
    return suffix.size() >= 2 ? suffix.mid(1, suffix.size() - 2) : QString();
}

} // namespace

GatewaySettingsForm::GatewaySettingsForm(int gateway)
    : m_gateway(gateway == 2 ? 2 : 1)
{}

GatewaySettingsForm::Rows GatewaySettingsForm::load(const GatewaySettings& settings) const
{
    const GatewaySettings::Account& account = settings.account(m_gateway);
    Rows rows;
    rows.userName = account.userName;
    rows.password = account.passwordDigest;
    rows.address = account.address;
    rows.smsSuffix = withoutBrackets(settings.smsSuffix);
    rows.phoneLength = settings.mobileBillingLength;
    rows.telLength = settings.fixedLineBillingLength;
    return rows;
}

QString GatewaySettingsForm::validate(const Rows& rows)
{
    if (rows.userName.isEmpty())
        return QStringLiteral("帐号不能为空");
    if (rows.password.isEmpty())
        return QStringLiteral("密码不能为空");
    if (rows.address.isEmpty())
        return QStringLiteral("服务器地址不能为空");
    return {};
}

GatewaySettingsForm::Outcome GatewaySettingsForm::save(const QSqlDatabase& db, const Rows& rows) const
{
    if (const QString problem = validate(rows); !problem.isEmpty())
        return {false, problem};

    const QString userName = rows.userName.trimmed();
    const QString password = rows.password.trimmed();
    // A value of digest length or more is kept as the stored digest, so it must be
    // that digest: a password that long could never be saved.
    if (password.size() >= PasswordDigest::length
        && password != GatewaySettings::current().account(m_gateway).passwordDigest.trimmed())
        return {false, tooLongMessage()};
    const QString address = rows.address.trimmed();
    const QString suffix = rows.smsSuffix.trimmed();
    // A value of digest length is the stored digest shown back, not a new password.
    const bool newPassword = password.size() < PasswordDigest::length;
    const QString digest = newPassword ? PasswordDigest::of(password) : QString();
    // An empty suffix is stored empty rather than as "[]", so load() shows it back empty; "abc" is
    // stored as "[abc]".
    const QString storedSuffix = suffix.isEmpty() ? QString() : QLatin1Char('[') + suffix + QLatin1Char(']');

    // Pairs of sys_params type and value; the password pair is added only for a new password, so a
    // digest shown back is never written again.
    std::vector<std::pair<int, QString>> updates{
            {GatewaySettings::addressType(m_gateway), address},
            {GatewaySettings::userType(m_gateway), userName},
    };
    if (newPassword)
        updates.emplace_back(GatewaySettings::passwordType(m_gateway), digest);
    updates.emplace_back(SysParams::MobileBillingLength, QString::number(rows.phoneLength));
    updates.emplace_back(SysParams::FixedLineBillingLength, QString::number(rows.telLength));
    updates.emplace_back(SysParams::SmsSuffix, storedSuffix);

    // A copy of the handle, so that transaction(), commit() and rollback() can be called; it
    // refers to the same connection as db.
    QSqlDatabase connection = db;
    if (!connection.transaction())
        return {false, QStringLiteral("保存失败：%1").arg(connection.lastError().text())};
    QSqlQuery query(connection);
    query.prepare(QStringLiteral("update sys_params set param_value=:value where param_type_id=:type"));
    // The one prepared query is rebound for each pair; the first failing update rolls back every
    // earlier one in this save.
    for (const auto& [type, value] : updates) {
        query.bindValue(QStringLiteral(":value"), value);
        query.bindValue(QStringLiteral(":type"), type);
        if (!query.exec()) {
            const QString error = query.lastError().text();
            connection.rollback();
            return {false, QStringLiteral("保存失败：%1").arg(error)};
        }
    }
    // A failed commit also rolls back and returns the error, so the program's copy stays as it
    // was.
    if (!connection.commit()) {
        const QString error = connection.lastError().text();
        connection.rollback();
        return {false, QStringLiteral("保存失败：%1").arg(error)};
    }

    const int gateway = m_gateway;
    // The program's copy changes only after the commit, with the same trimmed values the rows
    // received, so memory and database agree; the digest changes only when a new one was stored.
    GatewaySettings::update([&](GatewaySettings& s) {
        GatewaySettings::Account& account = s.account(gateway);
        account.userName = userName;
        account.address = address;
        if (newPassword)
            account.passwordDigest = digest;
        s.mobileBillingLength = rows.phoneLength;
        s.fixedLineBillingLength = rows.telLength;
        s.smsSuffix = storedSuffix;
    });
    return {true, savedMessage()};
}
