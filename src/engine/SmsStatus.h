#pragma once

#include <QString>

// The texts SmsRecordTable.Status takes; stored data and every query compare them.
namespace SmsStatus {
inline QString queued()
{
    return QStringLiteral("尚未发送");
}
inline QString sent()
{
    return QStringLiteral("发送成功");
}
inline QString failed()
{
    return QStringLiteral("发送失败");
}
inline QString received()
{
    return QStringLiteral("接收");
}
} // namespace SmsStatus
