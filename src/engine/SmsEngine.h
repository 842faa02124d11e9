#pragma once

#include "core/SendingMethod.h"
#include "engine/EngineState.h"
#include "engine/SmsListModel.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>
#include <memory>

class AppConfig;
class PhoneConnections;
class SendThread;

// The SMS engine: the shared state, the send thread (which paces its own send passes),
// the reconnect and gateway receive timers, the starts of the sending methods and the
// change of method. One engine lives for the whole run of a program; windows only show
// it. Lives on the user-interface thread and never waits for a phone or the gateway,
// except while stopping or changing the method, when it waits for the pass in hand.
class SmsEngine : public QObject
{
    Q_OBJECT

public:
    // The engine's timer intervals in milliseconds; tests shorten them.
    struct Timings
    {
        int firstSend = 1000;
        int send = 2000;
        int reconnect = 60000;
        int receive = 300000;
        // How long the stop lets the SMS in hand finish.
        int stopWait = 3100;
    };

    // homePath: the program home whose database the send thread opens; config: the
    // process's settings, read at each start.
    SmsEngine(QString homePath, const AppConfig& config, PhoneConnections& phones, Timings timings,
              QObject* parent = nullptr);
    SmsEngine(QString homePath, const AppConfig& config, PhoneConnections& phones, QObject* parent = nullptr);
    ~SmsEngine() override;

    // Counters to 0, MinPhoneLen from the configuration, the engine's sys_params rows ensured
    // and the gateway settings loaded, the method set to the mobile gateway whatever
    // row -2 says, the thread and its send timer started, then the start of the method.
    // False (with the reason) when the database cannot be opened or upgraded.
    bool start(QString* error = nullptr);
    // The same, starting with the given method instead (the command-line engine).
    bool start(SendingMethod method, QString* error);
    // Switches the send, reconnect and receive timers off, for a caller that drives
    // the send thread itself.
    void holdTimers();
    // Timers off, stop request set, up to the stop wait (or maxWaitMs; never, when
    // negative) for the pass in hand; then, under the phone, the phone connections end.
    void stop();
    void stop(int maxWaitMs);
    bool isRunning() const { return m_running; }

    SendingMethod method() const { return m_state.method.load(); }
    // Stores the method as row -2, waits for the pass in hand with the receive and
    // reconnect timers held, ends the phone connections when leaving the phone, and
    // starts the new method. False when a change is already in progress or the method
    // could not be stored (the new method is in force all the same).
    bool changeMethod(SendingMethod method, QString* error = nullptr);
    bool changingMethod() const { return m_changing; }

    // Makes the gateway interfaces from the account settings; when the mobile
    // gateway's is made, the send and receive timers start and the reconnect stops.
    void gatewayStart();
    // After a gateway account, balance or password window closed: the gateway starts
    // when sending has stopped, or when the gateway of the method in force had no
    // interface yet (an account entered on a first run takes effect at once).
    void gatewayWindowClosed();
    // Restarts the phone connections and the send timer.
    void phoneStart();
    // Fetches the gateway's received SMS now, then runs a send pass.
    void receiveFromGateway();

    bool sendTimerActive() const;
    bool reconnectTimerActive() const { return m_checkNet.isActive(); }
    bool receiveTimerActive() const { return m_getRecvSms.isActive(); }
    // Tests only: what the reconnect and receive timers do when they fire.
    void fireReconnectTimer() { reconnectTick(); }
    void fireReceiveTimer() { receiveTick(); }

    EngineState& state() { return m_state; }
    SmsListModel& outgoingList() { return m_outgoing; }
    SmsListModel& incomingList() { return m_incoming; }
    SendThread* sendThread() const { return m_thread.get(); }
    PhoneConnections& phones() const { return m_phones; }

    // The monitor's captions for the counters.
    QString outgoingCaption() const;
    QString incomingCaption() const;

Q_SIGNALS:
    // A change of method began: no method's menu is enabled until it ends.
    void methodChanging();
    // The method started (at the engine start and at the end of a change).
    void methodStarted(SendingMethod method);
    void countersChanged();
    void notificationRequested(const QString& text);

private:
    void startMethod();
    void reconnectTick();
    void receiveTick();

    QString m_homePath;
    const AppConfig& m_config;
    QString m_connectionName;
    PhoneConnections& m_phones;
    Timings m_timings;
    EngineState m_state;
    SmsListModel m_outgoing{SmsListModel::Kind::Outgoing};
    SmsListModel m_incoming{SmsListModel::Kind::Incoming};
    std::unique_ptr<SendThread> m_thread;
    QSqlDatabase m_db;
    QTimer m_checkNet;
    QTimer m_getRecvSms;
    bool m_running = false;
    bool m_changing = false;
};
