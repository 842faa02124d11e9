#pragma once

#include <QString>

// The network settings of conf.ini [network] as the running program holds them
// (AppConfig), and the built-in service paths used when a stored address is empty.
namespace NetDefaults {

// defaultHost, e.g. "http://sms.velmora.cn", without a trailing "/".
QString host();
// Seconds a call may take; at least 1.
int timeoutSeconds();

inline QString smsServicePath()
{
    return QStringLiteral("/smsservice/Service.asmx");
}
inline QString teleServicePath()
{
    return QStringLiteral("/ardelwebservice/service.asmx");
}

// host() + path, with "?WSDL" when the description is wanted.
QString address(const QString& path, bool useWsdl);

// A stored address without a scheme ("sms.velmora.cn/...") is taken as http.
QString withScheme(const QString& address);

} // namespace NetDefaults
