/*
 * Maps the numeric results of the two gateways to the texts shown to the user. Each function has
 * its own table, and any code outside it gets a fixed fallback text rather than an error.
 */
#include "ResultCodes.h"

namespace ResultCodes {

QString smsServiceText(int code)
{
    // The SMS gateway uses codes 0 to 4. Anything else, such as 5 or a negative value, gets the
    // unknown-reason text.
    switch (code) {
    case 0:
        return QStringLiteral("成功");
    case 1:
        return QStringLiteral("用户名或密码错误");
    case 2:
        return QStringLiteral("帐号已停用");
    case 3:
        return QStringLiteral("帐号余额不足");
    case 4:
        return QStringLiteral("其他错误");
    default:
        return QStringLiteral("原因不明");
    }
}

QString teleServiceText(int code)
{
    // The telephone gateway uses 0, 500 to 508, 510 and 600. A gap such as 509 falls through to
    // the default text.
    switch (code) {
    case 0:
        return QStringLiteral("成功");
    case 500:
        return QStringLiteral("处理申请成功");
    case 501:
        return QStringLiteral("用户验证未通过");
    case 502:
        return QStringLiteral("必填参数错误");
    case 503:
        return QStringLiteral("资源内容错误");
    case 504:
        return QStringLiteral("数据操作失败");
    case 505:
        return QStringLiteral("申请任务不成功");
    case 506:
        return QStringLiteral("用户余额不足");
    case 507:
        return QStringLiteral("资源文件不存在");
    case 508:
        return QStringLiteral("帐户被暂停");
    case 510:
        return QStringLiteral("该业务还未开通");
    case 600:
        return QStringLiteral("网络或其它错误");
    default:
        return QStringLiteral("不明原因的错误");
    }
}

} // namespace ResultCodes
