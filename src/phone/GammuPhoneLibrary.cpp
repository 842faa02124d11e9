/*
 * Adapts libgammu to the program's phone interface: it opens and configures a state machine,
 * converts messages between the program's records and Gammu's structures, and reports through
 * callbacks. startConnection opens the first machine, and bringUp installs the hooks, reports
 * phone and security state and polls for waiting messages. service must then be called repeatedly
 * to read announcements, poll the message count, keep the link alive and reopen a lost connection.
 * Connection errors go through connectionLost, which frees the machine and reports the phone as
 * gone. Because a callback may end the connection, m_sm is checked again after callbacks.
 */
#include "phone/GammuPhoneLibrary.h"

#include <cstdlib>
#include <cstring>
#include <gammu.h>
#include <memory>

// These asserts keep the program's enums and result codes equal to libgammu's, so the plain casts
// in both directions and the int error codes returned carry the same meaning.
static_assert(int(SmsKind::StatusReport) == SMS_Status_Report);
static_assert(int(SmsKind::Submit) == SMS_Submit);
static_assert(int(SmsCoding::Unicode) == SMS_Coding_Unicode_No_Compression);
static_assert(int(SmsCoding::EightBit) == SMS_Coding_8bit);
static_assert(PhoneResult::Ok == ERR_NONE);
static_assert(PhoneResult::Timeout == ERR_TIMEOUT);
static_assert(PhoneResult::NoPermission == ERR_DEVICENOPERMISSION);
static_assert(PhoneResult::DeviceNotExist == ERR_DEVICENOTEXIST);
static_assert(PhoneResult::Unknown == ERR_UNKNOWN);
static_assert(PhoneResult::NotConnected == ERR_NOTCONNECTED);

namespace {

// libgammu's text: UTF-16 big-endian, ending with a zero code unit.
QByteArray toGammuText(const QString& text)
{
    // Two bytes per UTF-16 unit, high byte first, plus a two-byte zero; e.g. "A" becomes 00 41 00
    // 00. Surrogate pairs pass as their two units.
    QByteArray out;
    out.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    out.append(2, '\0');
    return out;
}

QString fromGammuText(const unsigned char* text, int maxUnits)
{
    QString out;
    for (int i = 0; i < maxUnits; ++i) {
        // Reads at most maxUnits units and stops at the first zero unit, so a buffer without a
        // terminator still ends.
        const char16_t unit = char16_t((text[2 * i] << 8) | text[2 * i + 1]);
        if (unit == 0)
            break;
        out.append(QChar(unit));
    }
    return out;
}

void copyGammuText(unsigned char* dest, int maxUnits, const QString& text)
{
    // Keeping maxUnits minus one units leaves room for the terminator: with maxUnits 3, "abcd"
    // becomes "ab" plus zero, six bytes.
    const QByteArray bytes = toGammuText(text.left(maxUnits - 1));
    std::memcpy(dest, bytes.constData(), size_t(bytes.size()));
}

char* duplicate(const QString& text)
{
    // A malloc'd copy in the local 8-bit encoding, because the config keeps the pointer after the
    // QString is gone.
    return strdup(text.toLocal8Bit().constData());
}

// Errors that mean the phone is no longer there.
bool isConnectionError(GSM_Error error)
{
    // ERR_TIMEOUT is in the list, but getNextSmsMessage and sendSmsMessage exclude it before
    // calling connectionLost, while pollMessages and keepAlive do not.
    switch (error) {
    case ERR_DEVICEOPENERROR:
    case ERR_DEVICENOTEXIST:
    case ERR_DEVICENOPERMISSION:
    case ERR_DEVICENOTWORK:
    case ERR_DEVICEWRITEERROR:
    case ERR_DEVICEREADERROR:
    case ERR_TIMEOUT:
    case ERR_NOTCONNECTED:
        return true;
    default:
        return false;
    }
}

SmsMessage toRecord(const GSM_SMSMessage& sms)
{
    SmsMessage m;
    m.number = fromGammuText(sms.Number, GSM_MAX_NUMBER_LENGTH + 1);
    m.text = fromGammuText(sms.Text, GSM_MAX_SMS_LENGTH + 1);
    m.mayBeTaken = sms.InboxFolder;
    m.kind = SmsKind(sms.PDU);
    m.coding = SmsCoding(sms.Coding);
    m.dateTime = {sms.DateTime.Year, sms.DateTime.Month,  sms.DateTime.Day,
                  sms.DateTime.Hour, sms.DateTime.Minute, sms.DateTime.Second};
    m.location = sms.Location;
    m.folder = sms.Folder;
    m.header.type = sms.UDH.Type;
    // The header length is clamped to 0..GSM_MAX_UDH_LENGTH, so a bad length cannot read past the
    // header buffer.
    m.header.data = QByteArray(reinterpret_cast<const char*>(sms.UDH.Text),
                               qBound(0, sms.UDH.Length, GSM_MAX_UDH_LENGTH));
    m.header.id8bit = sms.UDH.ID8bit;
    m.header.id16bit = sms.UDH.ID16bit;
    m.header.partNumber = sms.UDH.PartNumber;
    m.header.allParts = sms.UDH.AllParts;
    m.messageClass = sms.Class;
    m.replaceMessage = sms.ReplaceMessage;
    return m;
}

void fromRecord(const SmsMessage& m, GSM_SMSMessage& sms)
{
    // Defaults first, then the record's fields. The PDU is always Submit, whatever m.kind says,
    // and Length counts UTF-16 units capped at GSM_MAX_SMS_LENGTH.
    GSM_SetDefaultSMSData(&sms);
    sms.PDU = SMS_Submit;
    sms.Coding = GSM_Coding_Type(m.coding);
    sms.Class = static_cast<signed char>(m.messageClass);
    sms.ReplaceMessage = static_cast<unsigned char>(m.replaceMessage);
    copyGammuText(sms.Number, GSM_MAX_NUMBER_LENGTH + 1, m.number);
    copyGammuText(sms.Text, GSM_MAX_SMS_LENGTH + 1, m.text);
    sms.Length = int(qMin<qsizetype>(m.text.size(), GSM_MAX_SMS_LENGTH));
    sms.UDH.Type = GSM_UDH(m.header.type);
    sms.UDH.Length = int(qMin<qsizetype>(m.header.data.size(), GSM_MAX_UDH_LENGTH));
    std::memcpy(sms.UDH.Text, m.header.data.constData(), size_t(sms.UDH.Length));
    sms.UDH.ID8bit = m.header.id8bit;
    sms.UDH.ID16bit = m.header.id16bit;
    sms.UDH.PartNumber = m.header.partNumber;
    sms.UDH.AllParts = m.header.allParts;
    // The phone's own service centre.
    sms.SMSC.Location = 1;
}

// The callers zero their buffers, so a successful call that writes nothing gives an empty string;
// answers are cut to 100 characters.
std::optional<QString> textAnswer(GSM_Error error, const char* buffer)
{
    if (error != ERR_NONE)
        return std::nullopt;
    return QString::fromUtf8(buffer).left(100);
}

} // namespace

// Static trampolines for libgammu, with user being the object registered in bringUp; they only
// store state, which sendSmsMessage and service act on later.
struct GammuPhoneLibrary::Hooks
{
    static void sendStatus(GSM_StateMachine*, int status, int, void* user)
    {
        static_cast<GammuPhoneLibrary*>(user)->m_sendStatus = status;
    }
    static void incomingSms(GSM_StateMachine*, GSM_SMSMessage*, void* user)
    {
        static_cast<GammuPhoneLibrary*>(user)->m_incoming = true;
    }
};

GammuPhoneLibrary::GammuPhoneLibrary() = default;

GammuPhoneLibrary::~GammuPhoneLibrary()
{
    endConnection();
}

int GammuPhoneLibrary::startConnection(const PhoneConnectionParams& params, Callbacks callbacks)
{
    endConnection();
    m_callbacks = std::move(callbacks);
    m_params = params;
    // Active even when the open fails, so service keeps retrying every keep-alive interval; the
    // timers start here, so the first retry waits a full interval.
    m_active = true;
    m_sinceKeepAlive.start();
    m_sincePoll.start();
    const int error = open();
    if (error != ERR_NONE) {
        if (m_callbacks.phoneState)
            m_callbacks.phoneState(false, error);
        return error;
    }
    bringUp();
    return ERR_NONE;
}

// A fresh state machine for every attempt: one whose connection failed or broke
// may still count itself as connected.
int GammuPhoneLibrary::open()
{
    m_sm = GSM_AllocStateMachine();
    if (!m_sm)
        return ERR_MOREMEMORY;
    // Config slot 0 is filled, and GSM_SetConfigNum makes it the only one used.
    GSM_Config* config = GSM_GetConfig(m_sm, 0);
    config->Device = duplicate(m_params.device);
    config->Connection = duplicate(m_params.connection);
    // qstrncpy truncates to the field and always terminates it.
    qstrncpy(config->Model, m_params.model.toLatin1().constData(), sizeof config->Model);
    config->SyncTime = FALSE;
    config->LockDevice = FALSE;
    config->StartInfo = FALSE;
    config->UseGlobalDebugFile = FALSE;
    if (!m_params.logFile.isEmpty()) {
        config->DebugFile = duplicate(m_params.logFile);
        qstrncpy(config->DebugLevel, m_params.logLevel.toLatin1().constData(), sizeof config->DebugLevel);
    }
    qstrncpy(config->TextReminder, "Reminder", sizeof config->TextReminder);
    qstrncpy(config->TextMeeting, "Meeting", sizeof config->TextMeeting);
    qstrncpy(config->TextCall, "Call", sizeof config->TextCall);
    qstrncpy(config->TextBirthday, "Birthday", sizeof config->TextBirthday);
    qstrncpy(config->TextMemo, "Memo", sizeof config->TextMemo);
    GSM_SetConfigNum(m_sm, 1);
    const GSM_Error error = GSM_InitConnection(m_sm, 1);
    // On failure the machine is freed and m_sm becomes null, which service takes as the sign to
    // reopen.
    if (error != ERR_NONE)
        close();
    return error;
}

void GammuPhoneLibrary::close()
{
    if (!m_sm)
        return;
    if (GSM_IsConnected(m_sm))
        GSM_TerminateConnection(m_sm);
    GSM_FreeStateMachine(m_sm);
    m_sm = nullptr;
    m_connected = false;
}

// Called once the library's connection is up: hooks, the connected state, the
// security state and the messages already waiting.
void GammuPhoneLibrary::bringUp()
{
    m_connected = true;
    m_incoming = false;
    // Minus one makes the first poll announce any stored message.
    m_lastUsed = -1;
    m_takeableLeft.clear();
    GSM_SetSendSMSStatusCallback(m_sm, &Hooks::sendStatus, this);
    GSM_SetIncomingSMSCallback(m_sm, &Hooks::incomingSms, this);
    // The device is read in service only when the phone accepts announcements; otherwise polling
    // alone finds new messages.
    m_announces = GSM_SetIncomingSMS(m_sm, TRUE) == ERR_NONE;
    if (m_callbacks.phoneState)
        m_callbacks.phoneState(true, ERR_NONE);
    if (!m_sm)
        return; // ended from inside the callback
    GSM_SecurityCodeType status = SEC_None;
    const GSM_Error error = GSM_GetSecurityStatus(m_sm, &status);
    if (m_callbacks.security) {
        // Zero reports that the status could not be read; nothing is reported when no code is
        // needed.
        if (error != ERR_NONE)
            m_callbacks.security(0);
        else if (status != SEC_None)
            m_callbacks.security(int(status));
    }
    if (m_sm && m_connected)
        pollMessages();
}

void GammuPhoneLibrary::endConnection()
{
    // Clearing m_active first stops service from reopening; the callbacks are dropped so nothing
    // is reported after the end.
    m_active = false;
    close();
    m_callbacks = {};
}

bool GammuPhoneLibrary::getNextSmsMessage(SmsMultiPart& message, bool start)
{
    if (!m_sm || !m_connected)
        return false;
    auto sms = std::make_unique<GSM_MultiSMSMessage>();
    std::memset(sms.get(), 0, sizeof(GSM_MultiSMSMessage));
    // A continuing walk starts from the location of the previous message's first part; start
    // begins from the top.
    if (!start && !message.parts.isEmpty())
        sms->SMS[0].Location = message.parts.first().location;
    // Folder 0: the phone's memory seen as one flat list, locations naming the folder.
    sms->SMS[0].Folder = 0;
    const GSM_Error error = GSM_GetNextSMS(m_sm, sms.get(), start ? TRUE : FALSE);
    if (error != ERR_NONE) {
        // A timeout ends only this walk and keeps the connection; on any error, message keeps its
        // old parts.
        if (isConnectionError(error) && error != ERR_TIMEOUT)
            connectionLost(error);
        return false;
    }
    message.parts.clear();
    for (int i = 0; i < sms->Number && i < GSM_MAX_MULTI_SMS; ++i)
        message.parts.append(toRecord(sms->SMS[i]));
    // Each inbox message handed out is recorded by location until deleted; pollMessages keeps
    // announcing while any remain, and a new walk starts the set afresh.
    if (start)
        m_takeableLeft.clear();
    if (!message.parts.isEmpty() && message.parts.first().mayBeTaken)
        m_takeableLeft.insert(message.parts.first().location);
    return !message.parts.isEmpty();
}

int GammuPhoneLibrary::deleteSmsMessage(const SmsMessage& message)
{
    if (!m_sm || !m_connected)
        return ERR_NOTCONNECTED;
    auto sms = std::make_unique<GSM_SMSMessage>();
    std::memset(sms.get(), 0, sizeof(GSM_SMSMessage));
    sms->Location = message.location;
    sms->Folder = 0;
    const GSM_Error error = GSM_DeleteSMS(m_sm, sms.get());
    // A message that came while this one went leaves the count unchanged: the next
    // poll announces whatever is left.
    if (error == ERR_NONE) {
        m_lastUsed = -1;
        m_takeableLeft.remove(message.location);
    }
    return error;
}

int GammuPhoneLibrary::sendSmsMessage(const SmsMessage& part, int timeoutSeconds)
{
    if (!m_sm || !m_connected)
        return ERR_NOTCONNECTED;
    auto sms = std::make_unique<GSM_SMSMessage>();
    std::memset(sms.get(), 0, sizeof(GSM_SMSMessage));
    fromRecord(part, *sms);
    // Set before sending, so a status left over from an earlier send is not taken for this one.
    m_sendStatus = sendStatusPending;
    const GSM_Error error = GSM_SendSMS(m_sm, sms.get());
    if (error != ERR_NONE) {
        if (isConnectionError(error) && error != ERR_TIMEOUT)
            connectionLost(error);
        return error;
    }
    // The send status comes through the callback, and only while the device is read;
    // libgammu has no other wait for it. With waitForReply the read itself sleeps
    // between tries until data comes or the clock's second turns, so this loop does
    // not spin.
    QElapsedTimer waited;
    waited.start();
    // With timeoutSeconds zero the loop never runs, so the result is ERR_TIMEOUT unless the status
    // came during GSM_SendSMS. Status zero means sent, and any other status becomes ERR_UNKNOWN.
    while (m_sendStatus == sendStatusPending && waited.elapsed() < qint64(timeoutSeconds) * 1000)
        GSM_ReadDevice(m_sm, TRUE);
    if (m_sendStatus == sendStatusPending)
        return ERR_TIMEOUT;
    return m_sendStatus == 0 ? ERR_NONE : ERR_UNKNOWN;
}

int GammuPhoneLibrary::enterSecurityCode(const SecurityCode& code)
{
    if (!m_sm || !m_connected)
        return ERR_NOTCONNECTED;
    GSM_SecurityCode gammuCode;
    std::memset(&gammuCode, 0, sizeof gammuCode);
    gammuCode.Type = GSM_SecurityCodeType(code.type);
    // The code is passed as Latin-1 and cut to fit the field.
    qstrncpy(gammuCode.Code, code.code.toLatin1().constData(), sizeof gammuCode.Code);
    return GSM_EnterSecurityCode(m_sm, &gammuCode);
}

std::optional<QString> GammuPhoneLibrary::getManufacturer()
{
    if (!m_sm || !m_connected)
        return std::nullopt;
    char buffer[GSM_MAX_MANUFACTURER_LENGTH + 1] = {};
    return textAnswer(GSM_GetManufacturer(m_sm, buffer), buffer);
}

std::optional<QString> GammuPhoneLibrary::getModelName()
{
    if (!m_sm || !m_connected)
        return std::nullopt;
    char buffer[GSM_MAX_MODEL_LENGTH + 1] = {};
    const GSM_Error error = GSM_GetModel(m_sm, buffer);
    if (error != ERR_NONE)
        return std::nullopt;
    // The phone reports a code; the library knows the name of many of them.
    const GSM_PhoneModel* known = GSM_GetModelInfo(m_sm);
    // The library's name is used unless it is missing, empty or "unknown"; otherwise the raw code
    // the phone gave is used. Both are cut to 100 characters.
    if (known && known->model && *known->model && qstrcmp(known->model, "unknown") != 0)
        return QString::fromUtf8(known->model).left(100);
    return textAnswer(error, buffer);
}

std::optional<QString> GammuPhoneLibrary::getImei()
{
    if (!m_sm || !m_connected)
        return std::nullopt;
    char buffer[GSM_MAX_IMEI_LENGTH + 1] = {};
    return textAnswer(GSM_GetIMEI(m_sm, buffer), buffer);
}

std::optional<double> GammuPhoneLibrary::getFirmwareVersion()
{
    if (!m_sm || !m_connected)
        return std::nullopt;
    char value[GSM_MAX_VERSION_LENGTH + 1] = {};
    char date[GSM_MAX_VERSION_DATE_LENGTH + 1] = {};
    double number = 0;
    if (GSM_GetFirmware(m_sm, value, date, &number) != ERR_NONE)
        return std::nullopt;
    // Only the numeric version is returned; the version text and date are dropped.
    return number;
}

void GammuPhoneLibrary::service()
{
    if (!m_active)
        return;
    // With no machine, after a loss or a failed open, a reopen is tried once per keep-alive
    // interval.
    if (!m_sm) {
        if (m_sinceKeepAlive.hasExpired(m_keepAliveInterval)) {
            m_sinceKeepAlive.restart();
            if (open() == ERR_NONE)
                bringUp();
        }
        return;
    }
    if (m_announces)
        GSM_ReadDevice(m_sm, FALSE);
    if (m_incoming) {
        // Cleared before the callback, so a flag set while the callback runs is kept for the next
        // call.
        m_incoming = false;
        if (m_callbacks.messages)
            m_callbacks.messages();
    }
    // The callback may have ended the connection.
    if (!m_sm || !m_connected)
        return;
    // Asked even when the phone announces messages: not every phone that accepts the
    // request keeps to it.
    if (m_sincePoll.hasExpired(m_pollInterval)) {
        m_sincePoll.restart();
        pollMessages();
    }
    // pollMessages may have called connectionLost, so the state is checked again.
    if (m_sm && m_connected && m_sinceKeepAlive.hasExpired(m_keepAliveInterval)) {
        m_sinceKeepAlive.restart();
        keepAlive();
    }
}

// Tells about waiting messages when the phone holds more than at the last look.
void GammuPhoneLibrary::pollMessages()
{
    GSM_SMSMemoryStatus status;
    std::memset(&status, 0, sizeof status);
    const GSM_Error error = GSM_GetSMSStatus(m_sm, &status);
    if (error != ERR_NONE) {
        if (isConnectionError(error))
            connectionLost(error);
        return;
    }
    // Counts SIM and phone memory together. With a last count of 2, a count of 3 announces and 2
    // does not. After a delete resets m_lastUsed to minus one, any count above zero announces, and
    // zero never does. Any connection error here, a timeout included, drops the connection.
    const int used = status.SIMUsed + status.PhoneUsed;
    // A message the last walk could have taken but left (storing it failed) is
    // announced again, not only when another one comes.
    const bool more = used > 0 && (m_lastUsed < 0 || used > m_lastUsed || !m_takeableLeft.isEmpty());
    m_lastUsed = used;
    if (more && m_callbacks.messages)
        m_callbacks.messages();
}

bool GammuPhoneLibrary::keepAlive()
{
    GSM_SignalQuality quality;
    // Signal quality serves as a cheap request; a phone that lacks it is asked for its message
    // status instead. Errors that do not mean a lost phone are ignored.
    GSM_Error error = GSM_GetSignalQuality(m_sm, &quality);
    if (error == ERR_NOTSUPPORTED || error == ERR_NOTIMPLEMENTED) {
        GSM_SMSMemoryStatus status;
        error = GSM_GetSMSStatus(m_sm, &status);
    }
    if (isConnectionError(error)) {
        connectionLost(error);
        return false;
    }
    return true;
}

void GammuPhoneLibrary::connectionLost(int result)
{
    // Each loss is reported once; the keep-alive timer restarts so the reopen waits a full
    // interval.
    if (!m_connected)
        return;
    close();
    m_sinceKeepAlive.restart();
    if (m_callbacks.phoneState)
        m_callbacks.phoneState(false, result);
}

namespace {

// One Gammu encoding of the text; an empty record when it cannot be encoded.
SmsMultiPart encodeText(const QString& text, EncodeMultiPartSMSID id)
{
    auto info = std::make_unique<GSM_MultiPartSMSInfo>();
    GSM_ClearMultiPartSMSInfo(info.get());
    // Class -1 leaves the class unset, and Unicode coding is always requested.
    info->Class = -1;
    info->UnicodeCoding = TRUE;
    info->ReplaceMessage = 0;
    info->EntriesNum = 1;
    info->Entries[0].ID = id;
    QByteArray buffer = toGammuText(text);
    info->Entries[0].Buffer = reinterpret_cast<unsigned char*>(buffer.data());
    auto sms = std::make_unique<GSM_MultiSMSMessage>();
    std::memset(sms.get(), 0, sizeof(GSM_MultiSMSMessage));
    const GSM_Error error = GSM_EncodeMultiPartSMS(GSM_GetGlobalDebug(), info.get(), sms.get());
    SmsMultiPart out;
    if (error != ERR_NONE)
        return out;
    for (int i = 0; i < sms->Number && i < GSM_MAX_MULTI_SMS; ++i)
        out.parts.append(toRecord(sms->SMS[i]));
    return out;
}

// UTF-16 units one Unicode part without a header holds.
constexpr int UnitsPerBarePart = 70;

} // namespace

SmsMultiPart GammuPhoneLibrary::makeMultiPartSms(const QString& text, SmsPartHeader header)
{
    if (header == SmsPartHeader::Concatenation)
        return encodeText(text, SMS_ConcatenatedTextLong);
    // Gammu's plain text is one message at most: longer texts become several
    // messages without a header, one after the other.
    SmsMultiPart out;
    qsizetype at = 0;
    // An empty text still runs once and encodes one empty message.
    do {
        qsizetype take = qMin<qsizetype>(UnitsPerBarePart, text.size() - at);
        // If a piece would end on a high surrogate with more text following, one unit less is
        // taken so the pair stays whole; e.g. with 75 units and a high surrogate at index 69, the
        // parts hold 69 and 6 units.
        if (take > 1 && at + take < text.size() && text.at(at + take - 1).isHighSurrogate())
            --take;
        const SmsMultiPart one = encodeText(text.mid(at, take), SMS_Text);
        // The whole result is dropped if a piece does not encode to exactly one message or
        // GSM_MAX_MULTI_SMS pieces are already held.
        if (one.count() != 1 || out.count() == GSM_MAX_MULTI_SMS)
            return {};
        out.parts.append(one.parts.first());
        at += take;
    } while (at < text.size());
    return out;
}

QString GammuPhoneLibrary::libraryVersion()
{
    return QString::fromLatin1(GetGammuVersion());
}

QString GammuPhoneLibrary::buildVersion()
{
    return QStringLiteral(GAMMU_VERSION);
}

QString GammuPhoneLibrary::versionMismatchMessage()
{
    // Compares the libgammu loaded at run time with the headers the program was built with; the
    // result is empty when they match.
    if (libraryVersion() == buildVersion())
        return {};
    return QStringLiteral("手机通讯库 libgammu 的版本是 %1，与程序编译时的版本 %2 不一致，连接手机可能出错")
            .arg(libraryVersion(), buildVersion());
}

QString GammuPhoneLibrary::resultText(int result)
{
    // Works for any code, and the PhoneResult values give the matching texts because they equal
    // libgammu's codes.
    return QString::fromUtf8(GSM_ErrorString(GSM_Error(result)));
}
