/*
 * Maps named settings to keys of an IniFile: the general section holds shared values and modemN
 * holds per-slot ones, with each getter supplying its default. Every read and write goes through a
 * private helper that takes m_mutex, reloads the file if it changed on disk, then delegates.
 * Composite getters and setters combine several such calls.
 */
#include "phone/SmsServerSettings.h"

#include "core/ProgramHome.h"

namespace {

const QString General = QStringLiteral("general");

// Outgoing and Incoming have their own keys. GatewayLog, and any value outside the enum, falls
// through to GatewayLogSort. sortUp and setSort append Up to the same key, e.g. OutgoingMsgSortUp.
QString sortKey(SmsServerSettings::SortList list)
{
    switch (list) {
    case SmsServerSettings::SortList::Outgoing:
        return QStringLiteral("OutgoingMsgSort");
    case SmsServerSettings::SortList::Incoming:
        return QStringLiteral("IncomingMsgSort");
    case SmsServerSettings::SortList::GatewayLog:
        break;
    }
    return QStringLiteral("GatewayLogSort");
}

QString programFolder()
{
    // Ends with a slash so file names can be appended directly, as with gatelog.txt.
    return ProgramHome::path() + QLatin1Char('/');
}

} // namespace

// Delegates with the program home file, so both constructors share one path.
SmsServerSettings::SmsServerSettings()
    : SmsServerSettings(defaultPath())
{}

SmsServerSettings::SmsServerSettings(const QString& path)
    : m_file(path)
{}

QString SmsServerSettings::path() const
{
    return m_file.path();
}

// Reloads first, so the problem reported is that of the file as it is on disk now.
QString SmsServerSettings::problem() const
{
    QMutexLocker lock(&m_mutex);
    m_file.reloadIfChanged();
    return m_file.problem();
}

QString SmsServerSettings::defaultPath()
{
    return ProgramHome::filePath(QStringLiteral("SmsServer.ini"));
}

QString SmsServerSettings::section(int slot)
{
    // Slot 2 gives modem2.
    return QStringLiteral("modem%1").arg(slot);
}

QString SmsServerSettings::readString(const QString& section, const QString& key,
                                      const QString& defaultValue) const
{
    // The lock covers both the reload and the read, so no other thread reloads between them.
    QMutexLocker lock(&m_mutex);
    m_file.reloadIfChanged();
    return m_file.readString(section, key, defaultValue);
}

int SmsServerSettings::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    m_file.reloadIfChanged();
    return m_file.readInteger(section, key, defaultValue);
}

bool SmsServerSettings::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    m_file.reloadIfChanged();
    return m_file.readBool(section, key, defaultValue);
}

// Writes reload first as well, so a value goes into the file as it is now, not into an older copy.
bool SmsServerSettings::writeString(const QString& section, const QString& key, const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_file.reloadIfChanged();
    return m_file.writeString(section, key, value);
}

bool SmsServerSettings::writeBool(const QString& section, const QString& key, bool value)
{
    QMutexLocker lock(&m_mutex);
    m_file.reloadIfChanged();
    return m_file.writeBool(section, key, value);
}

bool SmsServerSettings::deleteKey(const QString& section, const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_file.reloadIfChanged();
    return m_file.deleteKey(section, key);
}

bool SmsServerSettings::useGatewayLog() const
{
    return readBool(General, QStringLiteral("UseGatewayLog"), true);
}

QString SmsServerSettings::gatewayLog() const
{
    return readString(General, QStringLiteral("GatewayLog"), defaultGatewayLog());
}

QString SmsServerSettings::defaultGatewayLog()
{
    return programFolder() + QStringLiteral("gatelog.txt");
}

QString SmsServerSettings::smsNumberText() const
{
    // Reads the same key as smsNumber, as the stored text rather than a number.
    return readString(General, QStringLiteral("SMSNumber"), QStringLiteral("1"));
}

int SmsServerSettings::smsNumber() const
{
    return readInteger(General, QStringLiteral("SMSNumber"), 1);
}

QString SmsServerSettings::smsSendingRetriesText() const
{
    return readString(General, QStringLiteral("SMSSendingRetries"), QStringLiteral("2"));
}

int SmsServerSettings::smsSendingRetries() const
{
    return readInteger(General, QStringLiteral("SMSSendingRetries"), 2);
}

QString SmsServerSettings::smsSendingTimeoutText() const
{
    return readString(General, QStringLiteral("SMSSendingTimeout"), QStringLiteral("30"));
}

int SmsServerSettings::smsSendingTimeout() const
{
    return readInteger(General, QStringLiteral("SMSSendingTimeout"), 30);
}

bool SmsServerSettings::collectSms() const
{
    return readBool(General, QStringLiteral("CollectSMS"), false);
}

QList<SmsServerSettings::SpecialCost> SmsServerSettings::specialCosts() const
{
    // The lock is held for the whole loop, so every pair comes from one load of the file; m_file
    // is read directly instead of through readString.
    QMutexLocker lock(&m_mutex);
    m_file.reloadIfChanged();
    QList<SpecialCost> list;
    for (int n = 1;; ++n) {
        const QString number = m_file.readString(General, QStringLiteral("SpecialSMSNumber%1").arg(n));
        const QString cost = m_file.readString(General, QStringLiteral("SpecialSMSCost%1").arg(n));
        // The list ends at the first n missing either half: with pairs 1, 2 and 4 stored, only 1
        // and 2 are returned.
        if (number.isEmpty() || cost.isEmpty())
            break;
        list.append({number, cost});
    }
    return list;
}

QString SmsServerSettings::otherSmsCost() const
{
    return readString(General, QStringLiteral("OtherSMSCost"), {});
}

QString SmsServerSettings::smsCurrency() const
{
    return readString(General, QStringLiteral("SMSCurrency"), {});
}

QString SmsServerSettings::receiveDir() const
{
    // Both folders default to the program home with a trailing slash.
    return readString(General, QStringLiteral("receivedir"), programFolder());
}

QString SmsServerSettings::sendDir() const
{
    return readString(General, QStringLiteral("senddir"), programFolder());
}

int SmsServerSettings::sortColumn(SortList list) const
{
    return readInteger(General, sortKey(list), 0);
}

bool SmsServerSettings::sortUp(SortList list) const
{
    return readBool(General, sortKey(list) + QStringLiteral("Up"), false);
}

bool SmsServerSettings::setUseGatewayLog(bool value)
{
    return writeBool(General, QStringLiteral("UseGatewayLog"), value);
}

bool SmsServerSettings::setGatewayLog(const QString& value)
{
    return writeString(General, QStringLiteral("GatewayLog"), value);
}

bool SmsServerSettings::setSmsNumber(const QString& value)
{
    return writeString(General, QStringLiteral("SMSNumber"), value);
}

bool SmsServerSettings::setSmsSendingRetries(const QString& value)
{
    return writeString(General, QStringLiteral("SMSSendingRetries"), value);
}

bool SmsServerSettings::setSmsSendingTimeout(const QString& value)
{
    return writeString(General, QStringLiteral("SMSSendingTimeout"), value);
}

bool SmsServerSettings::setCollectSms(bool value)
{
    return writeBool(General, QStringLiteral("CollectSMS"), value);
}

bool SmsServerSettings::setSpecialCost(int n, const SpecialCost& entry)
{
    // The cost is written only if the number was, because && stops at the first failure.
    return writeString(General, QStringLiteral("SpecialSMSNumber%1").arg(n), entry.number)
           && writeString(General, QStringLiteral("SpecialSMSCost%1").arg(n), entry.cost);
}

bool SmsServerSettings::removeSpecialCost(int n)
{
    // The cost key is deleted only when deleting the number key succeeded.
    return deleteKey(General, QStringLiteral("SpecialSMSNumber%1").arg(n))
           && deleteKey(General, QStringLiteral("SpecialSMSCost%1").arg(n));
}

bool SmsServerSettings::setOtherSmsCost(const QString& value)
{
    return writeString(General, QStringLiteral("OtherSMSCost"), value);
}

bool SmsServerSettings::setSmsCurrency(const QString& value)
{
    return writeString(General, QStringLiteral("SMSCurrency"), value);
}

bool SmsServerSettings::setReceiveDir(const QString& value)
{
    return writeString(General, QStringLiteral("receivedir"), value);
}

bool SmsServerSettings::setSendDir(const QString& value)
{
    return writeString(General, QStringLiteral("senddir"), value);
}

bool SmsServerSettings::setSort(SortList list, int column, bool up)
{
    // The column is stored as the text of its number, e.g. 3 as "3", which readInteger reads back.
    return writeString(General, sortKey(list), QString::number(column))
           && writeBool(General, sortKey(list) + QStringLiteral("Up"), up);
}

SmsServerSettings::Modem SmsServerSettings::modem(int slot) const
{
    // Built from the per-key getters and readers, each of which locks and reloads on its own.
    Modem m;
    m.receive = receive(slot);
    m.send = send(slot);
    m.port = port(slot);
    m.connection = connection(slot);
    m.pin = pin(slot);
    m.useGammuLog = useGammuLog(slot);
    m.gammuLog = gammuLog(slot);
    m.gammuLogLevel = gammuLogLevel(slot);
    m.useSendLog = readBool(section(slot), QStringLiteral("UseSendLog"), false);
    m.useReceiveLog = readBool(section(slot), QStringLiteral("UseReceiveLog"), false);
    // Log files default to the program home with the slot in the name, e.g. send1.txt and
    // receive1.txt for slot 1.
    m.sendLog = readString(section(slot), QStringLiteral("SendLog"),
                           programFolder() + QStringLiteral("send%1.txt").arg(slot));
    m.receiveLog = readString(section(slot), QStringLiteral("ReceiveLog"),
                              programFolder() + QStringLiteral("receive%1.txt").arg(slot));
    return m;
}

bool SmsServerSettings::receive(int slot) const
{
    return readBool(section(slot), QStringLiteral("Receive"), false);
}

bool SmsServerSettings::send(int slot) const
{
    return readBool(section(slot), QStringLiteral("Send"), false);
}

QString SmsServerSettings::port(int slot) const
{
    // com1: is a form that SerialPorts::devicePath turns into /dev/ttyS0.
    return readString(section(slot), QStringLiteral("Port"), QStringLiteral("com1:"));
}

QString SmsServerSettings::connection(int slot) const
{
    return readString(section(slot), QStringLiteral("Connection"), QStringLiteral("fbus"));
}

QString SmsServerSettings::pin(int slot) const
{
    return readString(section(slot), QStringLiteral("PIN"), QStringLiteral("0968"));
}

bool SmsServerSettings::useGammuLog(int slot) const
{
    return readBool(section(slot), QStringLiteral("UseGammuLog"), false);
}

QString SmsServerSettings::gammuLog(int slot) const
{
    return readString(section(slot), QStringLiteral("GammuLog"), defaultGammuLog(slot));
}

QString SmsServerSettings::gammuLogLevel(int slot) const
{
    // No default level, so an absent key gives an empty string.
    return readString(section(slot), QStringLiteral("GammuLogLevel"), {});
}

QString SmsServerSettings::defaultGammuLog(int slot)
{
    // Example: gammu2.txt in the program home for slot 2.
    return programFolder() + QStringLiteral("gammu%1.txt").arg(slot);
}

bool SmsServerSettings::writeModem(int slot, const Modem& m)
{
    const QString s = section(slot);
    // && stops at the first failed write, so the keys after it keep their old values.
    return writeBool(s, QStringLiteral("Receive"), m.receive) && writeBool(s, QStringLiteral("Send"), m.send)
           && writeString(s, QStringLiteral("Port"), m.port)
           && writeString(s, QStringLiteral("Connection"), m.connection)
           && writeString(s, QStringLiteral("PIN"), m.pin)
           && writeBool(s, QStringLiteral("UseSendLog"), m.useSendLog)
           && writeBool(s, QStringLiteral("UseReceiveLog"), m.useReceiveLog)
           && writeString(s, QStringLiteral("ReceiveLog"), m.receiveLog)
           && writeString(s, QStringLiteral("SendLog"), m.sendLog)
           && writeString(s, QStringLiteral("GammuLog"), m.gammuLog)
           && writeString(s, QStringLiteral("GammuLogLevel"), m.gammuLogLevel)
           && writeBool(s, QStringLiteral("UseGammuLog"), m.useGammuLog);
}

bool SmsServerSettings::setReceive(int slot, bool value)
{
    return writeBool(section(slot), QStringLiteral("Receive"), value);
}

bool SmsServerSettings::setSend(int slot, bool value)
{
    return writeBool(section(slot), QStringLiteral("Send"), value);
}

bool SmsServerSettings::setPort(int slot, const QString& value)
{
    return writeString(section(slot), QStringLiteral("Port"), value);
}

bool SmsServerSettings::setConnection(int slot, const QString& value)
{
    return writeString(section(slot), QStringLiteral("Connection"), value);
}

bool SmsServerSettings::setPin(int slot, const QString& value)
{
    return writeString(section(slot), QStringLiteral("PIN"), value);
}

bool SmsServerSettings::deletePin(int slot)
{
    // Once the key is removed, pin() gives its default again.
    return deleteKey(section(slot), QStringLiteral("PIN"));
}

bool SmsServerSettings::setUseGammuLog(int slot, bool value)
{
    return writeBool(section(slot), QStringLiteral("UseGammuLog"), value);
}

bool SmsServerSettings::setGammuLog(int slot, const QString& value)
{
    return writeString(section(slot), QStringLiteral("GammuLog"), value);
}

bool SmsServerSettings::setGammuLogLevel(int slot, const QString& value)
{
    return writeString(section(slot), QStringLiteral("GammuLogLevel"), value);
}
