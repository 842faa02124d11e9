#pragma once

#include "phone/PhoneLibrary.h"

#include <QElapsedTimer>
#include <QSet>

struct _GSM_StateMachine;

// The phone layer over libgammu. Connection "none" is Gammu's dummy driver: the device
// is then a folder standing in for the phone (sms/1 is its inbox).
class GammuPhoneLibrary : public PhoneLibrary
{
public:
    GammuPhoneLibrary();
    ~GammuPhoneLibrary() override;

    int startConnection(const PhoneConnectionParams& params, Callbacks callbacks) override;
    void endConnection() override;
    bool getNextSmsMessage(SmsMultiPart& message, bool start) override;
    int deleteSmsMessage(const SmsMessage& message) override;
    int sendSmsMessage(const SmsMessage& part, int timeoutSeconds) override;
    int enterSecurityCode(const SecurityCode& code) override;
    std::optional<QString> getManufacturer() override;
    std::optional<QString> getModelName() override;
    std::optional<QString> getImei() override;
    std::optional<double> getFirmwareVersion() override;
    void service() override;

    // How often service() asks the phone for waiting messages, and how often it checks
    // that the phone is still there.
    void setPollInterval(int milliseconds) { m_pollInterval = milliseconds; }
    void setKeepAliveInterval(int milliseconds) { m_keepAliveInterval = milliseconds; }

    // Splits a text (no handle needed). Unicode coding, the given header, class -1.
    // An empty record when the library cannot encode it (too many parts).
    static SmsMultiPart makeMultiPartSms(const QString& text, SmsPartHeader header);
    // The libgammu the program runs with, and the one it was built against.
    static QString libraryVersion();
    static QString buildVersion();
    // The start-up check: empty when both versions agree, else the message to show.
    static QString versionMismatchMessage();
    static QString resultText(int result);

private:
    int open();
    void close();
    void connectionLost(int result);
    void pollMessages();
    bool keepAlive();
    void bringUp();
    struct Hooks;
    friend struct Hooks;

    _GSM_StateMachine* m_sm = nullptr;
    Callbacks m_callbacks;
    PhoneConnectionParams m_params;
    bool m_active = false; // between startConnection() and endConnection()
    bool m_connected = false;
    bool m_announces = false; // the phone tells about new messages itself
    bool m_incoming = false;  // it told since the last service()
    int m_lastUsed = -1;      // messages on the phone at the last poll
    QSet<int> m_takeableLeft; // locations the last walk could have taken, not deleted since
    // What the network said of the last SMS sent; pending until it answers.
    static constexpr int sendStatusPending = -1;
    int m_sendStatus = sendStatusPending;
    int m_pollInterval = 5000;
    int m_keepAliveInterval = 15000;
    QElapsedTimer m_sincePoll;
    QElapsedTimer m_sinceKeepAlive;
};
