#pragma once

#include "engine/EngineState.h"
#include "engine/SmsListModel.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>
#include <memory>

class AppConfig;
class PhoneConnections;
class SendThread;

// The SMS engine as the monitor window runs it: the shared state, the send thread,
// the send, reconnect and gateway receive timers, the starts of the two sending
// methods and the change of method. Lives on the user-interface thread; never waits
// for a phone or the gateway, except while stopping or changing the method, when it
// waits for the send pass in hand.
class SmsEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr int firstSendInterval = 1000;
    static constexpr int sendInterval = 2000;
    static constexpr int reconnectInterval = 60000;
    static constexpr int receiveInterval = 300000;
    static constexpr int stopWaitMs = 3100;

    // homePath: the program home whose database the send thread opens; config: the
    // process's settings, read at each start.
    SmsEngine(QString homePath, const AppConfig& config, PhoneConnections& phones, QObject* parent = nullptr);
    ~SmsEngine() override;

    // Counters to 0, MinPhoneLen from the configuration, the engine's sys_params rows ensured
    // and the gateway settings loaded, the method set to 1 whatever row -2 says, the
    // thread and the send timer started, then the start of the method. False (with
    // the reason) when the database cannot be opened or upgraded.
    bool start(QString* error = nullptr);
    // The same, starting with the given method instead (the command-line engine).
    bool start(int method, QString* error);
    // Switches the send, reconnect and receive timers off, for a caller that drives
    // the send thread itself.
    void holdTimers();
    // Send timer off, stop request set, up to maxWaitMs for the pass in hand; then,
    // under the phone, the phone connections end.
    void stop(int maxWaitMs = stopWaitMs);
    bool isRunning() const { return m_running; }

    int method() const { return m_state.method.load(); }
    // Stores the method as row -2, waits for the pass in hand, ends the phone
    // connections when leaving the phone, and starts the new method.
    bool changeMethod(int method, QString* error = nullptr);

    // Makes the gateway interfaces from the account settings; when the mobile
    // gateway's is made, the send and receive timers start and the reconnect stops.
    void gatewayStart();
    // Restarts the phone connections and the send timer.
    void phoneStart();
    // Fetches the gateway's received SMS now, then runs a send pass.
    void receiveFromGateway();

    bool sendTimerActive() const { return m_sendTimer.isActive(); }
    bool reconnectTimerActive() const { return m_checkNet.isActive(); }
    bool receiveTimerActive() const { return m_getRecvSms.isActive(); }

    EngineState& state() { return m_state; }
    SmsListModel& outgoingList() { return m_outgoing; }
    SmsListModel& incomingList() { return m_incoming; }
    SendThread* sendThread() const { return m_thread.get(); }
    PhoneConnections& phones() const { return m_phones; }

    // The monitor's captions for the counters.
    QString outgoingCaption() const;
    QString incomingCaption() const;

Q_SIGNALS:
    // The method whose menu is enabled; -1 while none is (during a change).
    void methodMenusChanged(int method);
    void countersChanged();
    void notificationRequested(const QString& text);

private:
    void sendTimerTick();
    void startMethod();
    void waitForThread(int maxWaitMs, bool keepWindowsPainted = false);

    QString m_homePath;
    const AppConfig& m_config;
    QString m_connectionName;
    PhoneConnections& m_phones;
    EngineState m_state;
    SmsListModel m_outgoing{SmsListModel::Kind::Outgoing};
    SmsListModel m_incoming{SmsListModel::Kind::Incoming};
    std::unique_ptr<SendThread> m_thread;
    QSqlDatabase m_db;
    QTimer m_sendTimer;
    QTimer m_checkNet;
    QTimer m_getRecvSms;
    bool m_running = false;
};
