#pragma once

#include "engine/EngineSink.h"
#include "engine/SmsListRow.h"

#include <QSqlDatabase>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class PhoneConnections;
class SmsRecordStore;
struct EngineState;

// The engine's send thread. It has its own database connection and runs one job at a
// time: a send pass for the sending method in force, a drain of a phone's messages or
// a gateway receive. Between jobs it waits ("suspended"). Everything the monitor
// shows leaves it as queued signals.
class SendThread : public QThread, private EngineSink
{
    Q_OBJECT

public:
    SendThread(QString homePath, EngineState& state, PhoneConnections& phones, QObject* parent = nullptr);
    // Waits for the job in hand.
    ~SendThread() override;

    // Wakes the thread for one send pass when it is suspended; false when it was busy.
    bool resume();
    // A gateway receive, followed by a send pass unless thenSend is false.
    void requestGatewayReceive(bool thenSend = true);
    void requestPhoneDrain(int slot);
    // No job waiting or running.
    bool isSuspended() const { return m_pending.load() == 0; }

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
    void sendPass();
    void phoneDrain(int slot);
    void gatewayReceive();
    bool openStore();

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
    QSqlDatabase m_db;
    std::unique_ptr<SmsRecordStore> m_store;
    std::atomic<int> m_pending = 0;
    std::atomic<int> m_nextKey = 0;
};
