/*
 * Reads both gateways' account rows and the shared SMS values from sys_params, and keeps one
 * program-wide copy behind a mutex. read() fills a fresh GatewaySettings row by row, with defaults
 * for missing rows. ensureAndRead() runs the monitor upgrade first. current(), setCurrent() and
 * update() copy, replace or edit the static copy under the lock.
 */
#include "GatewaySettings.h"

#include "core/AppConfig.h"
#include "db/MonitorUpgrade.h"
#include "db/SysParams.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& currentMutex()
{
    static QMutex mutex;
    return mutex;
}

GatewaySettings& currentSettings()
{
    static GatewaySettings settings;
    return settings;
}

int readLength(const QSqlDatabase& db, int type, int fallback)
{
    bool ok = false;
    // A value that is not a number falls back too: for example, "abc" in the mobile billing row
    // gives 70.
    const int value = SysParams::value(db, type, QString::number(fallback)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

bool GatewaySettings::Account::complete() const
{
    return !userName.trimmed().isEmpty() && !passwordDigest.trimmed().isEmpty()
           && !address.trimmed().isEmpty();
}

int GatewaySettings::addressType(int gateway)
{
    return gateway == 2 ? SysParams::TeleServiceAddress : SysParams::SmsServiceAddress;
}

int GatewaySettings::userType(int gateway)
{
    return gateway == 2 ? SysParams::TeleServiceUser : SysParams::SmsServiceUser;
}

int GatewaySettings::passwordType(int gateway)
{
    return gateway == 2 ? SysParams::TeleServicePassword : SysParams::SmsServicePassword;
}

GatewaySettings GatewaySettings::read(const QSqlDatabase& db)
{
    const QString host = AppConfig::current().gatewayHost();
    GatewaySettings s;
    for (int gateway : {1, 2}) {
        const QString path =
                gateway == 2 ? MonitorUpgrade::teleServicePath() : MonitorUpgrade::smsServicePath();
        Account& a = s.account(gateway);
        // When no address row exists, the default address is built from AppConfig's gateway host
        // and this gateway's service path.
        a.address =
                SysParams::value(db, addressType(gateway), MonitorUpgrade::defaultServiceAddress(host, path));
        a.userName = SysParams::value(db, userType(gateway));
        a.passwordDigest = SysParams::value(db, passwordType(gateway));
    }
    s.smsSuffix = SysParams::value(db, SysParams::SmsSuffix);
    s.mobileBillingLength = readLength(db, SysParams::MobileBillingLength, 70);
    s.fixedLineBillingLength = readLength(db, SysParams::FixedLineBillingLength, 58);
    s.callBackPrefix = SysParams::value(db, SysParams::CallBackPrefix);
    return s;
}

std::optional<GatewaySettings> GatewaySettings::ensureAndRead(const QSqlDatabase& db, QString* error)
{
    if (!MonitorUpgrade::run(db, error))
        return std::nullopt;
    return read(db);
}

GatewaySettings GatewaySettings::current()
{
    // Returns a copy, so the caller keeps a consistent snapshot after the lock is released.
    QMutexLocker lock(&currentMutex());
    return currentSettings();
}

void GatewaySettings::setCurrent(const GatewaySettings& settings)
{
    QMutexLocker lock(&currentMutex());
    currentSettings() = settings;
}

void GatewaySettings::update(const std::function<void(GatewaySettings&)>& change)
{
    // The change runs while the lock is held, so it must not call current(), setCurrent() or
    // update() itself, because the mutex is locked again there.
    QMutexLocker lock(&currentMutex());
    change(currentSettings());
}
