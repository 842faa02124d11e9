/*
 * Carries out a gateway password change in three steps. check() tests the typed passwords and
 * whether the chosen gateway's shared interface exists. call() sends digests of the old and new
 * passwords through that interface and returns the service's code. apply() turns that code into a
 * message and, on success, writes the new digest to the sys_params row and then to the program's
 * GatewaySettings. The gateway number is fixed at construction and picks the interface, the
 * settings account and the sys_params type in every step.
 */
#include "GatewayPasswordChange.h"

#include "GatewayProxies.h"
#include "GatewaySettings.h"
#include "PasswordDigest.h"
#include "ResultCodes.h"
#include "SoapError.h"
#include "SoapNumbers.h"
#include "core/SendingMethod.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString systemCaption = QStringLiteral("系统提示：");
const QString noticeCaption = QStringLiteral("提示");

} // namespace

// Any value other than 2 becomes 1, so every later choice between the two gateways tests only for
// 2 or 1.
GatewayPasswordChange::GatewayPasswordChange(int gateway)
    : m_gateway(gateway == 2 ? 2 : 1)
{}

GatewayPasswordChange::Problem GatewayPasswordChange::check(const QString& newPassword,
                                                            const QString& confirmation) const
{
    // Both the emptiness test and the comparison use trimmed texts, so "abc " matches "abc"; the
    // digests in call() and apply() are made from the text as given, untrimmed.
    if (newPassword.trimmed().isEmpty())
        return Problem::EmptyNewPassword;
    if (newPassword.trimmed() != confirmation.trimmed())
        return Problem::Mismatch;
    // A shared copy is only taken and dropped here, so the interface may still be replaced or
    // absent by the time call() runs, which is why call() tests it again.
    const bool connected = m_gateway == 2 ? GatewayProxies::teleService() != nullptr
                                          : GatewayProxies::smsService() != nullptr;
    return connected ? Problem::None : Problem::NotConnected;
}

GatewayPasswordChange::Message GatewayPasswordChange::messageFor(Problem problem)
{
    switch (problem) {
    case Problem::EmptyNewPassword:
        return {Icon::Error, systemCaption, QStringLiteral("密码不能为空!")};
    case Problem::Mismatch:
        return {Icon::Error, systemCaption, QStringLiteral("新密码与确认新密码不匹配，请重新输入！")};
    case Problem::NotConnected:
        return {Icon::Warning, systemCaption,
                QStringLiteral("网关尚未连接，无法修改密码。请先在网关设置中填写帐号、密码和服务器地址。")};
    case Problem::None:
        break;
    }
    // Problem::None gives an Information message with empty text.
    return {Icon::Information, systemCaption, QString()};
}

// The user name comes from the program's current settings, not from the window, and only digests
// of the two passwords are sent.
int GatewayPasswordChange::call(const QString& oldPassword, const QString& newPassword) const
{
    const GatewaySettings::Account account = GatewaySettings::current().account(m_gateway);
    const QString oldDigest = PasswordDigest::of(oldPassword);
    const QString newDigest = PasswordDigest::of(newPassword);
    if (m_gateway == 2) {
        const auto service = GatewayProxies::teleService();
        if (!service)
            throw SoapError(SoapError::Kind::Transport, messageFor(Problem::NotConnected).text);
        // TeleService's answer is turned into an int by SoapNumbers::toInt under the name
        // UserModiPwdResult, while SmsService's ChangePassword is returned as it comes.
        return SoapNumbers::toInt(service->UserModiPwd(account.userName, oldDigest, newDigest),
                                  QStringLiteral("UserModiPwdResult"));
    }
    const auto service = GatewayProxies::smsService();
    if (!service)
        throw SoapError(SoapError::Kind::Transport, messageFor(Problem::NotConnected).text);
    return service->ChangePassword(account.userName, oldDigest, newDigest);
}

std::optional<GatewayPasswordChange::Message> GatewayPasswordChange::apply(const QSqlDatabase& db, int code,
                                                                           const QString& newPassword) const
{
    // Any code other than ResultCodes::success ends here with nothing stored.
    if (code != ResultCodes::success) {
        // The gateway equal to Gateway::Mobile gets one combined warning for every failure; the
        // other gets a specific error only for the wrong-old-password and
        // unacceptable-new-password codes, and nothing for any other code.
        if (m_gateway == toInt(Gateway::Mobile))
            return Message{Icon::Warning, noticeCaption,
                           QStringLiteral("密码修改失败，旧密码输入有误或者新密码不符合要求！")};
        if (code == ResultCodes::wrongOldPassword)
            return Message{Icon::Error, systemCaption, QStringLiteral("旧密码输入有错误，修改失败！")};
        if (code == ResultCodes::unacceptableNewPassword)
            return Message{Icon::Error, systemCaption,
                           QStringLiteral("新密码不合要求, 修改失败！\n新密码长度为6-16位")};
        return std::nullopt;
    }

    // The digest is made again from newPassword, so it matches what call() sent only when the
    // caller passes the same text to both.
    const QString digest = PasswordDigest::of(newPassword);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update sys_params set param_value=:value where param_type_id=:type"));
    query.bindValue(QStringLiteral(":value"), digest);
    query.bindValue(QStringLiteral(":type"), GatewaySettings::passwordType(m_gateway));
    if (!query.exec())
        // The service already has the new password; say so, so the user can save it by hand.
        return Message{
                Icon::Error, systemCaption,
                QStringLiteral("密码已在网关修改成功，但无法保存到本机：%1\n请在网关设置中重新输入新密码。")
                        .arg(query.lastError().text())};
    // The program's copy is changed only after the row was written, so a failed update leaves it
    // on the old digest.
    const int gateway = m_gateway;
    GatewaySettings::update([&](GatewaySettings& s) { s.account(gateway).passwordDigest = digest; });
    if (m_gateway == 1)
        return Message{Icon::Information, noticeCaption, QStringLiteral("密码修改成功")};
    return Message{Icon::Information, noticeCaption, QStringLiteral("密码修改成功!")};
}
