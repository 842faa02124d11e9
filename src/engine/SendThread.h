#pragma once

#include "engine/EngineSink.h"
#include "engine/SmsListRow.h"

#include <QSqlDatabase>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class PhoneConnections;
class QTimer;
class SmsRecordStore;
struct EngineState;

// The engine's send thread. It has its own database connection and runs one job at a
// time: a send pass for the sending method in force, a drain of a phone's messages or
// a gateway receive. Between jobs it waits ("suspended"). It paces its send passes
// with its own timer, so no other thread is a link in sending; everything the monitor
// shows leaves it as queued signals.
class SendThread : public QThread, private EngineSink
{
    Q_OBJECT

public:
    SendThread(QString homePath, EngineState& state, PhoneConnections& phones, QObject* parent = nullptr);
    // Waits for the job in hand.
    ~SendThread() override;

    // The send timer: a pass firstMs after the call, then one every intervalMs while
    // the thread is suspended at the tick.
    void startSending(int firstMs, int intervalMs);
    void stopSending();
    // Whether the send timer runs (it stops itself when the gateway balance is low).
    bool sending() const { return m_sending.load(); }

    // Wakes the thread for one send pass when it is suspended; false when it was busy.
    bool resume();
    // A gateway receive, followed by a send pass unless thenSend is false.
    void requestGatewayReceive(bool thenSend = true);
    void requestPhoneDrain(int slot);
    // No job waiting or running.
    bool isSuspended() const { return m_pending.load() == 0; }
    // Blocks the calling thread, its events running, until the thread is suspended or
    // maxWaitMs passed (never, when negative). User input waits meanwhile. True when
    // the thread is suspended.
    bool waitUntilSuspended(int maxWaitMs);

Q_SIGNALS:
    void outgoingAdded(const SmsListRow& row);
    void outgoingStatusChanged(int key, const QString& status);
    void incomingAdded(const SmsListRow& row);
    void countersUpdated();
    void sendingPaused();
    void notificationRequested(const QString& text);
    // A job ended and the thread may now be suspended.
    void jobFinished();

protected:
    void run() override;

private:
    void post(std::function<void()> job);
    void sendTimerTick();
    void reportFailure(const QString& reason);
    void sendPass();
    void phoneDrain(int slot);
    void gatewayReceive();
    bool openStore(QString* error);

    int addOutgoing(SmsListRow row) override;
    void setOutgoingStatus(int key, const QString& status) override;
    void addIncoming(const SmsListRow& row) override;
    void countersChanged() override;
    void deviceEvent(int slot, const QString& text) override;
    void networkEvent(const QString& text, int code) override;
    void pauseSending() override;
    void notify(const QString& text) override;

    QString m_homePath;
    QString m_connectionName;
    EngineState& m_state;
    PhoneConnections& m_phones;
    QObject* m_context;
    // Lives on the thread, as a child of m_context.
    QTimer* m_sendTimer;
    int m_sendInterval = 0;
    QSqlDatabase m_db;
    std::unique_ptr<SmsRecordStore> m_store;
    std::atomic<int> m_pending = 0;
    std::atomic<int> m_nextKey = 0;
    std::atomic<bool> m_sending = false;
};
