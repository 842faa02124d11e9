#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// The records the phone layer hands to the engine. They hold what the engine reads of
// a message; the numeric codes are the phone library's own, so that the kind and coding
// checks of the incoming path compare the values the library reports.

// What kind of PDU a message is.
enum class SmsKind : int { Deliver = 1, StatusReport = 2, Submit = 3 };

// How a message's text is coded.
enum class SmsCoding : int {
    Unicode = 1,
    UnicodeCompressed = 2,
    Default = 3,
    DefaultCompressed = 4,
    EightBit = 5,
};

// Header placed before each part when a text is split.
enum class SmsPartHeader : int { None = 1, Concatenation = 2 };

// Results of the layer's operations: 1 is success, every other value is the phone
// library's error code (shown as the failure code of a send).
namespace PhoneResult {
constexpr int Ok = 1;
constexpr int Timeout = 14;     // also an accepted answer to a security code
constexpr int NoPermission = 6; // the device exists but may not be opened
constexpr int DeviceNotExist = 4;
constexpr int Unknown = 27; // also the engine's code for a number too short to send
constexpr int NotConnected = 33;
} // namespace PhoneResult

// The message's own time stamp as the phone reports it; zero fields when it has none.
struct SmsDateTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // "yyyy-mm-dd hh:mm:ss", every field zero-padded.
    QString toText() const;
};

// User data header of one part of a split text.
struct SmsUserDataHeader
{
    int type = 1; // 1 = none
    QByteArray data;
    int id8bit = -1;
    int id16bit = -1;
    int partNumber = -1;
    int allParts = -1;
};

// One message, read from the phone or about to be sent (then one part of a text).
struct SmsMessage
{
    QString number;
    QString text;
    // The phone keeps it in an inbox folder: the engine may take it and delete it.
    bool mayBeTaken = false;
    SmsKind kind = SmsKind::Submit;
    SmsCoding coding = SmsCoding::Unicode;
    SmsDateTime dateTime;
    // Where the phone keeps it; deleteSmsMessage uses these.
    int location = 0;
    int folder = 0;
    // Sending only.
    SmsUserDataHeader header;
    int messageClass = -1;
    int replaceMessage = 0;
};

// A text split into parts (sending), or the parts of one message read from the phone.
struct SmsMultiPart
{
    QList<SmsMessage> parts;

    int count() const { return int(parts.size()); }
};

// A code entered when the phone asks for it; type 2 is the PIN.
struct SecurityCode
{
    QString code;
    int type = 2;
};

// What a connection is opened with.
struct PhoneConnectionParams
{
    QString device;     // device path, Bluetooth address, or the dummy phone's folder
    QString connection; // "fbus", "at115200", ..., "none" for the dummy phone
    QString model;      // empty: let the library detect it
    QString logFile;    // empty: no library log
    QString logLevel;
};

// What the phone says about itself; a member is empty when the phone gave no answer.
struct PhoneInfo
{
    std::optional<QString> manufacturer;
    std::optional<QString> model;
    std::optional<QString> imei;
    std::optional<double> firmware;
};

Q_DECLARE_METATYPE(SmsMessage)
Q_DECLARE_METATYPE(PhoneInfo)
