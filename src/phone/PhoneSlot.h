#pragma once

#include "phone/PhoneLibrary.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <atomic>

class QThread;
class PhoneWorker;

// One device slot (1 or 2): a phone connection whose library state lives on the
// slot's own worker thread. The user-interface thread only uses the non-blocking
// calls; the send thread, the command-line tool and tests may use the blocking ones.
// Every library callback reaches the slot's own thread as a queued signal and is
// dropped when it belongs to a connection that has since been ended.
class PhoneSlot : public QObject
{
    Q_OBJECT

public:
    // A slot on libgammu with the program's polling and keep-alive periods.
    explicit PhoneSlot(int slot, QObject* parent = nullptr);
    // A slot with a library of the caller's choosing (another driver set-up, a test layer).
    PhoneSlot(int slot, PhoneLibraryFactory factory, QObject* parent = nullptr);
    ~PhoneSlot() override;

    int slot() const { return m_slot; }

    // Flags kept by the connection manager; the send thread reads them.
    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }
    bool connected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    bool unknownSecurityLogged() const { return m_unknownSecurityLogged; }
    void setUnknownSecurityLogged(bool logged) { m_unknownSecurityLogged = logged; }

    // Identifies the connection last started; 0 when there is none.
    int handle() const { return m_handle; }
    // What the phone reported about itself when it last connected; never waits.
    PhoneInfo phoneInfo() const;

    // Non-blocking.
    // Starts a new connection (ending the previous one first) and returns its handle.
    int startConnection(const PhoneConnectionParams& params);
    void endConnection();
    // Enters a code; the answer comes as securityCodeEntered.
    void enterSecurityCodeAsync(const SecurityCode& code);

    // Blocking: they wait for the worker. Never call them on the user-interface thread.
    bool getNextSmsMessage(SmsMultiPart& message, bool start);
    int deleteSmsMessage(const SmsMessage& message);
    int sendSmsMessage(const SmsMessage& part, int timeoutSeconds);
    int enterSecurityCode(const SecurityCode& code);
    std::optional<QString> getManufacturer();
    std::optional<QString> getModelName();
    std::optional<QString> getImei();
    std::optional<double> getFirmwareVersion();
    // Waits until every call queued before it has run (tests, the command-line tool).
    void waitForWorker();

    static SmsMultiPart makeMultiPartSms(const QString& text, SmsPartHeader header);
    static QString libraryVersion();
    // libgammu with the program's polling and keep-alive periods.
    static PhoneLibraryFactory gammuFactory();

Q_SIGNALS:
    // result: the library's code when connecting failed or the phone went away.
    void phoneStateChanged(int handle, bool connected, int result);
    void securityRequested(int handle, int type);
    void messagesWaiting(int handle);
    void securityCodeEntered(int handle, const QString& code, int result);

private:
    template <typename F>
    auto onWorker(F&& f);
    bool isCurrent(int handle) const { return handle != 0 && handle == m_handle; }

    const int m_slot;
    QThread* m_thread = nullptr;
    PhoneWorker* m_worker = nullptr;
    std::atomic<int> m_handle = 0;
    int m_lastHandle = 0;
    std::atomic<bool> m_inUse = false;
    std::atomic<bool> m_connected = false;
    std::atomic<bool> m_unknownSecurityLogged = false;
    mutable QMutex m_infoMutex;
    PhoneInfo m_info;
};
