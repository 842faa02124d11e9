/*
 * Runs the engine's work on a thread of its own: each job is queued as a call on m_context, an
 * object moved to this thread, so jobs run one after another in the thread's event loop. m_pending
 * counts jobs posted but not yet finished, which is what isSuspended() and waitUntilSuspended()
 * read from other threads. A timer on the thread triggers send passes that go to PhoneSendPass or
 * GatewaySendPass by the method in EngineState; receives go through IncomingSms. As the EngineSink
 * of these passes, the thread turns rows, counters and notices into queued signals and writes
 * events to the phone event log.
 */
#include "SendThread.h"

#include "db/ProgramDatabase.h"
#include "engine/EngineState.h"
#include "engine/GatewaySendPass.h"
#include "engine/IncomingSms.h"
#include "engine/IncomingSpool.h"
#include "engine/PhoneSendPass.h"
#include "engine/SmsRecordStore.h"
#include "engine/SoapSmsGateway.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/ResultCodes.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/PhoneSlot.h"
#include "phone/SmsServerSettings.h"

#include <QEventLoop>
#include <QSqlDatabase>
#include <QTimer>
#include <exception>

namespace {

// The gateway of the account in force, or none when the account is incomplete or the
// gateway start made no interface.
std::unique_ptr<SoapSmsGateway> currentGateway()
{
    const GatewaySettings settings = GatewaySettings::current();
    std::shared_ptr<SmsService> service = GatewayProxies::smsService();
    // A name or password digest made only of blanks counts as missing, e.g. a digest of "  " gives
    // no gateway.
    if (!service || settings.gateway1.userName.trimmed().isEmpty()
        || settings.gateway1.passwordDigest.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<SoapSmsGateway>(std::move(service), settings.gateway1.userName,
                                            settings.gateway1.passwordDigest);
}

} // namespace

SendThread::SendThread(QString homePath, EngineState& state, PhoneConnections& phones, QObject* parent)
    : QThread(parent)
    , m_homePath(std::move(homePath))
    , m_connectionName(QStringLiteral("send-thread-%1").arg(quintptr(this), 0, 16))
    , m_state(state)
    , m_phones(phones)
    , m_context(new QObject)
    , m_sendTimer(new QTimer(m_context))
{
    // Needed for SmsListRow to travel through the queued signals that cross threads.
    qRegisterMetaType<SmsListRow>();
    connect(m_sendTimer, &QTimer::timeout, m_context, [this] { sendTimerTick(); });
    // From here, calls queued on m_context run on this thread, but only once run() has entered
    // exec().
    m_context->moveToThread(this);
}

SendThread::~SendThread()
{
    // quit() ends exec() in run(); wait() blocks until run() has cleaned up, and only then is
    // m_context deleted.
    requestInterruption();
    quit();
    wait();
    delete m_context;
}

void SendThread::run()
{
    exec();
    m_sendTimer->stop();
    // The store goes before the connection handle, and the handle before removeDatabase(), so no
    // user of the connection is left when it is removed.
    m_store.reset();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool SendThread::openStore(QString* error)
{
    // The connection is opened lazily inside the first job, on this thread; a failed open is tried
    // again by the next job.
    if (m_store)
        return true;
    m_db = ProgramDatabase::open(m_homePath, m_connectionName, error);
    if (!m_db.isOpen())
        return false;
    m_store = std::make_unique<SmsRecordStore>(m_db);
    return true;
}

void SendThread::post(std::function<void()> job)
{
    // Counted on the caller's thread before queueing, so isSuspended() is false from the moment of
    // posting, not only once the job starts.
    ++m_pending;
    QMetaObject::invokeMethod(
            m_context,
            [this, job = std::move(job)] {
                // A job that fails ends and is reported; the row in hand keeps its
                // state and is taken again by a later pass.
                try {
                    QString error;
                    if (openStore(&error))
                        job();
                    else
                        reportFailure(QStringLiteral("无法打开数据库：") + error);
                } catch (const std::exception& failure) {
                    reportFailure(QString::fromUtf8(failure.what()));
                } catch (...) {
                    reportFailure(QStringLiteral("未知错误"));
                }
                // Decremented on every path, failures included; jobFinished lets a waiting
                // waitUntilSuspended() look again.
                --m_pending;
                Q_EMIT jobFinished();
            },
            Qt::QueuedConnection);
}

void SendThread::reportFailure(const QString& reason)
{
    ++m_state.errors;
    if (m_state.method.load() == SendingMethod::Phone) {
        const PhoneSlot* device = m_phones.sendingDevice();
        deviceEvent(device ? device->slot() : EngineEventLog::NoDevice,
                    QStringLiteral("短信引擎出错：") + reason);
    } else {
        const int method = toInt(m_state.method.load());
        m_phones.eventLog().addNetworkEvent(method, QStringLiteral("短信引擎出错"), 0, reason);
    }
    Q_EMIT countersUpdated();
}

void SendThread::startSending(int firstMs, int intervalMs)
{
    // Set at once on the caller's thread so sending() answers immediately, while the timer itself
    // can only be started on the thread.
    m_sending = true;
    QMetaObject::invokeMethod(
            m_context,
            [this, firstMs, intervalMs] {
                m_sendInterval = intervalMs;
                // The first shot comes after firstMs and the tick then switches to intervalMs,
                // e.g. startSending(1000, 5000) gives a pass at 1 s and then every 5 s.
                m_sendTimer->start(firstMs);
            },
            Qt::QueuedConnection);
}

void SendThread::stopSending()
{
    m_sending = false;
    QMetaObject::invokeMethod(
            m_context, [this] { m_sendTimer->stop(); }, Qt::QueuedConnection);
}

void SendThread::sendTimerTick()
{
    // A tick queued before stopSending()'s queued stop can still arrive; the flag is already false
    // then.
    if (!m_sending) {
        m_sendTimer->stop();
        return;
    }
    m_sendTimer->setInterval(m_sendInterval);
    // resume() posts nothing while a job is pending, so a tick on a busy thread is dropped, not
    // queued behind it.
    resume();
}

bool SendThread::waitUntilSuspended(int maxWaitMs)
{
    if (isSuspended())
        return true;
    QEventLoop loop;
    // Each finished job rechecks, as another job may still be pending.
    connect(this, &SendThread::jobFinished, &loop, [this, &loop] {
        if (isSuspended())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With a negative maxWaitMs no deadline is set and the loop ends only when the thread is
    // suspended.
    if (maxWaitMs >= 0)
        deadline.start(maxWaitMs);
    // A phone send may take up to its timeout: the windows keep painting and the lists
    // keep filling meanwhile, while the user's input waits.
    if (!isSuspended())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return isSuspended();
}

bool SendThread::resume()
{
    if (!isSuspended())
        return false;
    post([this] {
        // The stop request is read when the job runs, not when it is posted, so a stop asked for
        // meanwhile still prevents the pass.
        if (!m_state.stopRequest.load())
            sendPass();
    });
    return true;
}

void SendThread::requestGatewayReceive(bool thenSend)
{
    post([this, thenSend] {
        // Asked for before a stop or a change of method: the messages wait at the
        // gateway for the next receive.
        if (m_state.stopRequest.load())
            return;
        gatewayReceive();
        if (thenSend)
            sendPass();
    });
}

void SendThread::requestPhoneDrain(int slot)
{
    post([this, slot] { phoneDrain(slot); });
}

void SendThread::sendPass()
{
    switch (m_state.method.load()) {
    case SendingMethod::Phone: {
        PhoneSlot* device = m_phones.sendingDevice();
        if (!device)
            return;
        // The settings are read afresh for every pass, so a change takes effect at the next one.
        const SmsServerSettings& ini = m_phones.settings();
        PhoneSendPass::Settings settings;
        settings.slot = device->slot();
        settings.port = ini.port(device->slot());
        settings.maxParts = ini.smsNumber();
        settings.timeoutSeconds = ini.smsSendingTimeout();
        settings.retries = ini.smsSendingRetries();
        PhoneSendPass(*m_store, m_state, *this).run(*device, settings);
        return;
    }
    case SendingMethod::MobileGateway: {
        // The gateway is built anew from the current settings for each pass.
        const std::unique_ptr<SoapSmsGateway> gateway = currentGateway();
        if (!gateway)
            return;
        GatewaySendPass::Settings settings;
        settings.retries = m_phones.settings().smsSendingRetries();
        settings.suffix = GatewaySettings::current().smsSuffix;
        GatewaySendPass(*m_store, m_state, *this).run(*gateway, settings);
        return;
    }
    case SendingMethod::TelecomGateway:
        // The telecom gateway has no send pass: its rows wait.
        return;
    }
}

void SendThread::phoneDrain(int slot)
{
    PhoneSlot* device = m_phones.slot(slot);
    // A drain needs the slot to exist, be in use and connected, and have receiving switched on.
    if (!device || !device->inUse() || !device->connected() || !m_phones.settings().receive(slot))
        return;
    IncomingSms(*m_store, m_state, *this).drainPhone(*device, m_phones.settings().port(slot));
}

void SendThread::gatewayReceive()
{
    const std::unique_ptr<SoapSmsGateway> gateway = currentGateway();
    if (!gateway)
        return;
    IncomingSms(*m_store, m_state, *this)
            .receiveFromGateway(*gateway, IncomingSpool(IncomingSpool::pathIn(m_homePath)));
}

int SendThread::addOutgoing(SmsListRow row)
{
    // Keys start at 1 and grow by one per row; the counter is atomic.
    row.key = ++m_nextKey;
    Q_EMIT outgoingAdded(row);
    return row.key;
}

void SendThread::setOutgoingStatus(int key, const QString& status)
{
    Q_EMIT outgoingStatusChanged(key, status);
}

void SendThread::addIncoming(const SmsListRow& row)
{
    Q_EMIT incomingAdded(row);
}

void SendThread::countersChanged()
{
    Q_EMIT countersUpdated();
}

void SendThread::deviceEvent(int slot, const QString& text)
{
    m_phones.eventLog().addDeviceEvent(slot, text);
}

void SendThread::networkEvent(const QString& text, int code)
{
    const SendingMethod method = m_state.method.load();
    // The detail text comes from the result table of the method in force.
    m_phones.eventLog().addNetworkEvent(toInt(method), text, code,
                                        method == SendingMethod::TelecomGateway
                                                ? ResultCodes::teleServiceText(code)
                                                : ResultCodes::smsServiceText(code));
}

void SendThread::pauseSending()
{
    // Called from within passes on this thread, where the timer lives, so it is stopped directly;
    // sendingPaused lets the engine start its reconnect timer.
    m_sending = false;
    m_sendTimer->stop();
    Q_EMIT sendingPaused();
}

void SendThread::notify(const QString& text)
{
    Q_EMIT notificationRequested(text);
}
