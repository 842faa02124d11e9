/*
 * Owns the two device slots, starts and ends their connections from the settings, and turns each
 * slot's signals into device events, status text and per-slot signals of its own. Every handler
 * drops a report unless its slot is in use and the handle matches the slot's current one, so
 * reports from an ended connection are ignored. endSlot clears the in-use flag and startSlot sets
 * it before starting, and that flag gates the handlers.
 */
#include "phone/PhoneConnections.h"

#include "phone/EngineEventLog.h"
#include "phone/PhoneSlot.h"
#include "phone/SerialPorts.h"
#include "phone/SmsServerSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// True only for a non-empty path that opens for appending; opening in write mode creates the file
// when it is absent, and the file closes when it goes out of scope.
bool canAppendTo(const QString& path)
{
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace

PhoneConnections::PhoneConnections(SmsServerSettings& settings, EngineEventLog& log, SlotFactory factory,
                                   QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_log(log)
{
    if (!factory)
        factory = [](int n) { return std::make_unique<PhoneSlot>(n); };
    // Slot n is stored at index n - 1. The lambdas capture the slot pointer so each handler knows
    // which slot spoke, since the signals name no slot.
    for (int n = 1; n <= 2; ++n) {
        std::unique_ptr<PhoneSlot> device = factory(n);
        PhoneSlot* d = device.get();
        connect(d, &PhoneSlot::phoneStateChanged, this, [this, d](int handle, bool connected, int result) {
            onPhoneState(d, handle, connected, result);
        });
        connect(d, &PhoneSlot::securityRequested, this,
                [this, d](int handle, int type) { onSecurity(d, handle, type); });
        connect(d, &PhoneSlot::securityCodeEntered, this, [this, d](int handle, const QString&, int result) {
            onSecurityCodeEntered(d, handle, result);
        });
        connect(d, &PhoneSlot::messagesWaiting, this, [this, d](int) {
            // A waiting-messages report from a slot that has been ended is dropped.
            if (d->inUse())
                Q_EMIT messagesWaiting(d->slot());
        });
        m_slots[size_t(n - 1)] = std::move(device);
    }
}

PhoneConnections::~PhoneConnections() = default;

PhoneConnections& PhoneConnections::instance()
{
    static SmsServerSettings settings;
    static EngineEventLog log(settings);
    // Owned by the application, so the slots' threads end before it does.
    static QPointer<PhoneConnections> connections;
    // The post routine deletes through the QPointer, so it does nothing if the object is already
    // gone.
    if (!connections) {
        connections = new PhoneConnections(settings, log, {}, QCoreApplication::instance());
        // A slot ends its worker through an event, and the application stops delivering
        // events once it is on its way out: end the slots while it still delivers them.
        qAddPostRoutine([] { delete connections.data(); });
    }
    return *connections;
}

PhoneSlot* PhoneConnections::slot(int n) const
{
    // Any other number, such as 0 or 3, gives nullptr.
    return n == 1 || n == 2 ? m_slots[size_t(n - 1)].get() : nullptr;
}

void PhoneConnections::restartConnections()
{
    for (int n = 1; n <= 2; ++n) {
        endSlot(n);
        // startSlot calls endSlot again, which returns at once because the slot is no longer in
        // use; a slot that is switched off stays ended.
        if (m_settings.switchedOn(n))
            startSlot(n);
    }
    Q_EMIT connectionsRestarted();
}

void PhoneConnections::endSlot(int n)
{
    PhoneSlot* device = slot(n);
    if (!device || !device->inUse())
        return;
    m_log.addDeviceEvent(n, QStringLiteral("中断连接"));
    device->endConnection();
    setStatusText(QStringLiteral("手机发送"));
    // In-use is cleared after endConnection, so onPhoneState, onSecurity and onSecurityCodeEntered
    // drop any report the ended connection still delivers.
    device->setInUse(false);
    device->setConnected(false);
}

void PhoneConnections::startSlot(int n)
{
    PhoneSlot* device = slot(n);
    if (!device)
        return;
    endSlot(n);
    // In-use is set before the connection starts so the state and security reports of the new
    // connection pass the handlers' check.
    device->setInUse(true);
    m_log.addDeviceEvent(n, QStringLiteral("开始连接"));
    PhoneConnectionParams params = connectionParams(m_settings.port(n), m_settings.connection(n));
    if (m_settings.useGammuLog(n)) {
        params.logFile = libraryLogFile(n);
        if (!params.logFile.isEmpty())
            params.logLevel = m_settings.gammuLogLevel(n);
    }
    device->startConnection(params);
}

// The library's log file for slot n, falling back to the default name and then to
// no log at all; empty for no log.
QString PhoneConnections::libraryLogFile(int n)
{
    const QString file = m_settings.gammuLog(n);
    // An unwritable configured path is replaced in the settings by the default name before that
    // name is tried, so the setting changes even when the default cannot be written either.
    if (canAppendTo(file))
        return file;
    m_log.addDeviceEvent(n, QStringLiteral("重新为缺省的设备设置连接日志"));
    const QString fallback = SmsServerSettings::defaultGammuLog(n);
    m_settings.setGammuLog(n, fallback);
    if (canAppendTo(fallback))
        return fallback;
    m_log.addDeviceEvent(n, QStringLiteral("无法写到设备连接日志文件中"));
    return {};
}

void PhoneConnections::endConnections()
{
    for (int n = 1; n <= 2; ++n)
        endSlot(n);
}

PhoneSlot* PhoneConnections::sendingDevice() const
{
    for (int n = 1; n <= 2; ++n) {
        PhoneSlot* device = slot(n);
        // Slot 1 wins when both qualify; both slots always exist, so the pointer needs no null
        // check.
        if (device->inUse() && device->connected() && m_settings.send(n))
            return device;
    }
    return nullptr;
}

PhoneConnectionParams PhoneConnections::connectionParams(const QString& port, const QString& connection)
{
    PhoneConnectionParams params;
    params.connection = connection;
    // Example: connection "None" with port "/tmp/phone" gives connection "none", model "dummy" and
    // device "/tmp/phone", the folder untouched by the serial-port mapping.
    if (connection.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        params.connection = QStringLiteral("none");
        params.model = QStringLiteral("dummy");
        params.device = port;
    } else {
        params.device = SerialPorts::devicePath(port);
    }
    return params;
}

QString PhoneConnections::failureHint(const QString& device, int result)
{
    // The dummy driver reports a missing folder as a refused one.
    if (result == PhoneResult::NoPermission && QFileInfo::exists(device))
        return QStringLiteral("没有权限打开设备 %1：请把当前用户加入 dialout 组"
                              "（sudo usermod -aG dialout 用户名），重新登录后再连接")
                .arg(device);
    // Reached by result 6 on a missing path or by result 4; any other result, such as 14, gives an
    // empty hint.
    if (result == PhoneResult::NoPermission || result == PhoneResult::DeviceNotExist)
        return QStringLiteral("设备 %1 不存在：请检查手机是否接好以及串口设置").arg(device);
    return {};
}

void PhoneConnections::setStatusText(const QString& text)
{
    // The text is stored and the signal emitted on every call, even when the text is unchanged.
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

void PhoneConnections::onPhoneState(PhoneSlot* device, int handle, bool connected, int result)
{
    if (!device->inUse() || device->handle() != handle)
        return;
    const int n = device->slot();
    device->setConnected(connected);
    if (!connected) {
        setStatusText(QStringLiteral("手机连接断开"));
        m_log.addDeviceEvent(n, QStringLiteral("该设备无连接"));
        // The hint uses the device path the current settings give, not the parameters the slot was
        // started with.
        const QString hint =
                failureHint(connectionParams(m_settings.port(n), m_settings.connection(n)).device, result);
        if (!hint.isEmpty())
            m_log.addDeviceEvent(n, hint);
        Q_EMIT slotStateChanged(n, false, result);
        return;
    }
    device->setUnknownSecurityLogged(false);
    const PhoneInfo info = device->phoneInfo();
    QString status;
    if (info.manufacturer) {
        status = *info.manufacturer;
        setStatusText(status);
        if (info.model) {
            status = *info.manufacturer + QLatin1Char(' ') + *info.model;
            setStatusText(status);
        }
    }
    // A manufacturer without a model leaves the generic success text in the panel, replacing the
    // manufacturer set above; the IMEI is logged only when both manufacturer and model are known.
    if (!info.manufacturer || !info.model) {
        setStatusText(QStringLiteral("手机连接成功"));
        m_log.addDeviceEvent(n, QStringLiteral("手机已连接"));
    } else if (info.imei) {
        m_log.addDeviceEvent(n,
                             QStringLiteral("连接到 ") + status + QStringLiteral(" IMEI是： ") + *info.imei);
    } else {
        m_log.addDeviceEvent(n, QStringLiteral("连接到 ") + status);
    }
    Q_EMIT slotStateChanged(n, true, result);
}

void PhoneConnections::onSecurity(PhoneSlot* device, int handle, int type)
{
    if (!device->inUse() || device->handle() != handle)
        return;
    const int n = device->slot();
    // Type 0 is logged once per connection, because the flag is reset when the phone connects;
    // types other than 0 and 2 are ignored.
    if (type == 0) {
        if (device->unknownSecurityLogged())
            return;
        m_log.addDeviceEvent(n, QStringLiteral("未知状态，可能手机不支持"));
        device->setUnknownSecurityLogged(true);
        return;
    }
    if (type != 2)
        return;
    const QString pin = m_settings.pin(n);
    // Only the first four characters are entered, so a stored "123456" sends "1234"; fewer than
    // four are refused without asking the phone.
    if (pin.size() < 4) {
        m_log.addDeviceEvent(n, QStringLiteral("PIN长度小于4位，无法输入"));
        Q_EMIT pinEntered(n, false);
        return;
    }
    m_log.addDeviceEvent(n, QStringLiteral("Entering PIN"));
    device->enterSecurityCodeAsync({pin.left(4), 2});
}

void PhoneConnections::onSecurityCodeEntered(PhoneSlot* device, int handle, int result)
{
    if (!device->inUse() || device->handle() != handle)
        return;
    const int n = device->slot();
    // Timeout (14) counts as accepted, like Ok (1); any other result removes the stored PIN from
    // the settings and reports false, as a too-short PIN does.
    const bool accepted = result == PhoneResult::Ok || result == PhoneResult::Timeout;
    if (!accepted) {
        m_log.addDeviceEvent(n, QStringLiteral("输入的Pin错误"));
        m_settings.deletePin(n);
    }
    Q_EMIT pinEntered(n, accepted);
}
