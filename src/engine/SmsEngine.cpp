/*
 * Drives the engine from the object's own thread: start() resets the counters, opens a database
 * connection of its own, reads the gateway settings and creates a SendThread whose signals feed
 * the outgoing and incoming list models. Two timers here drive reconnects (m_checkNet) and gateway
 * receives (m_getRecvSms), while sending is paced by the send thread's own timer. stop() and
 * changeMethod() raise stopRequest and wait for the thread to fall idle before connections are
 * ended. m_changing keeps timer ticks and the pause handler from starting anything while a change
 * is under way.
 */
#include "SmsEngine.h"

#include "core/AppConfig.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"
#include "engine/SendThread.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/ResultCodes.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"

SmsEngine::SmsEngine(QString homePath, const AppConfig& config, PhoneConnections& phones, QObject* parent)
    : SmsEngine(std::move(homePath), config, phones, Timings(), parent)
{}

SmsEngine::SmsEngine(QString homePath, const AppConfig& config, PhoneConnections& phones, Timings timings,
                     QObject* parent)
    : QObject(parent)
    , m_homePath(std::move(homePath))
    , m_config(config)
    , m_connectionName(QStringLiteral("sms-engine-%1").arg(quintptr(this), 0, 16))
    , m_phones(phones)
    , m_timings(timings)
{
    // The intervals are set once here; later code only starts and stops the timers.
    m_checkNet.setInterval(m_timings.reconnect);
    m_getRecvSms.setInterval(m_timings.receive);
    connect(&m_checkNet, &QTimer::timeout, this, &SmsEngine::reconnectTick);
    connect(&m_getRecvSms, &QTimer::timeout, this, &SmsEngine::receiveTick);
    // A phone's waiting messages are drained only once a send thread exists and the slot has
    // receiving switched on.
    connect(&m_phones, &PhoneConnections::messagesWaiting, this, [this](int slot) {
        if (m_thread && m_phones.settings().receive(slot))
            m_thread->requestPhoneDrain(slot);
    });
    connect(&m_phones, &PhoneConnections::connectionsRestarted, this, &SmsEngine::countersChanged);
}

SmsEngine::~SmsEngine()
{
    // Stopping first lets the wait for the thread happen; destroying the thread then waits for any
    // job still in hand.
    if (m_running)
        stop();
    m_thread.reset();
    // The handle is released before removeDatabase() so the connection has no user left.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString SmsEngine::outgoingCaption() const
{
    return QStringLiteral("发送短信 ( 成功发送 ") + QString::number(m_state.sent.load())
           + QStringLiteral(" 条 ，发送失败 ") + QString::number(m_state.failed.load())
           + QStringLiteral(" 条 )");
}

QString SmsEngine::incomingCaption() const
{
    return QStringLiteral("已接收短信 (") + QString::number(m_state.received.load()) + QStringLiteral(" 条)");
}

bool SmsEngine::start(QString* error)
{
    // Every start of the engine begins with the mobile gateway, whatever row -2 holds.
    return start(SendingMethod::MobileGateway, error);
}

bool SmsEngine::sendTimerActive() const
{
    return m_thread && m_thread->sending();
}

void SmsEngine::holdTimers()
{
    if (m_thread)
        m_thread->stopSending();
    m_checkNet.stop();
    m_getRecvSms.stop();
}

bool SmsEngine::start(SendingMethod firstMethod, QString* error)
{
    // The counters are atomics shared with the send thread and start from zero at every start.
    m_state.sent = 0;
    m_state.failed = 0;
    m_state.received = 0;
    m_state.errors = 0;
    m_state.minPhoneLen = m_config.minPhoneLen();
    m_checkNet.stop();
    // Cleared so that the jobs of this run are not skipped by a stop request left from an earlier
    // one.
    m_state.stopRequest = false;

    QString why;
    m_db = ProgramDatabase::open(m_homePath, m_connectionName, &why);
    // The settings are read only from an open database; either failure leaves the reason in why
    // and the engine without a thread.
    const std::optional<GatewaySettings> gateways =
            m_db.isOpen() ? GatewaySettings::ensureAndRead(m_db, &why) : std::nullopt;
    if (!gateways) {
        if (error)
            *error = why;
        return false;
    }
    GatewaySettings::setCurrent(*gateways);
    // Set before the thread exists, so its first pass already sees the method.
    m_state.method = firstMethod;

    // Replacing an earlier thread destroys it, which waits for its job in hand.
    m_thread = std::make_unique<SendThread>(m_homePath, m_state, m_phones);
    connect(m_thread.get(), &SendThread::outgoingAdded, &m_outgoing, &SmsListModel::addRow);
    connect(m_thread.get(), &SendThread::outgoingStatusChanged, &m_outgoing, &SmsListModel::setStatus);
    connect(m_thread.get(), &SendThread::incomingAdded, &m_incoming, &SmsListModel::addRow);
    connect(m_thread.get(), &SendThread::countersUpdated, this, &SmsEngine::countersChanged);
    connect(m_thread.get(), &SendThread::notificationRequested, this, &SmsEngine::notificationRequested);
    // During a method change the reconnect timer is not started by a pause.
    connect(m_thread.get(), &SendThread::sendingPaused, this, [this] {
        if (!m_changing)
            m_checkNet.start();
    });
    m_thread->start(QThread::IdlePriority);
    // Queued on the thread's context, so the call is handled once the thread's event loop runs.
    m_thread->startSending(m_timings.firstSend, m_timings.send);
    m_running = true;
    Q_EMIT countersChanged();
    startMethod();
    return true;
}

void SmsEngine::startMethod()
{
    Q_EMIT methodStarted(method());
    if (method() == SendingMethod::Phone)
        phoneStart();
    else
        gatewayStart();
}

void SmsEngine::reconnectTick()
{
    // Reconnects are tried only while the send timer is off, i.e. after a pause; a successful
    // gateway start stops this timer.
    if (!m_changing && !sendTimerActive())
        gatewayStart();
}

void SmsEngine::receiveTick()
{
    if (!m_changing)
        receiveFromGateway();
}

void SmsEngine::stop()
{
    stop(m_timings.stopWait);
}

void SmsEngine::stop(int maxWaitMs)
{
    m_getRecvSms.stop();
    m_checkNet.stop();
    m_state.stopRequest = true;
    if (m_thread) {
        m_thread->stopSending();
        // The wait is bounded by stopWait; phone connections are ended afterwards whether or not
        // the thread became idle.
        m_thread->waitUntilSuspended(maxWaitMs);
    }
    if (method() == SendingMethod::Phone)
        m_phones.endConnections();
    m_running = false;
}

bool SmsEngine::changeMethod(SendingMethod newMethod, QString* error)
{
    if (newMethod == method())
        return true;
    if (m_changing) {
        if (error)
            *error = QStringLiteral("短信发送方式正在更改。");
        return false;
    }
    m_changing = true;
    m_state.method = newMethod;
    // A failure to store the method does not hold the change back; it only makes the call return
    // false.
    const bool stored =
            SysParams::setValue(m_db, SysParams::SendingMethod, QString::number(toInt(newMethod)), error);
    // Held, not just ignored, so neither fires into the wait below.
    const bool receiving = m_getRecvSms.isActive();
    const bool reconnecting = m_checkNet.isActive();
    m_getRecvSms.stop();
    m_checkNet.stop();
    Q_EMIT methodChanging();
    // Raised so the job in hand and any queued passes end or skip, and cleared again once the
    // thread is idle so the new method's passes run.
    m_state.stopRequest = true;
    if (m_thread) {
        m_thread->stopSending();
        // A negative wait has no limit: the change goes on only when the thread is idle.
        m_thread->waitUntilSuspended(-1);
    }
    // Phone connections end when switching to either gateway; a switch to the phone method keeps
    // them for phoneStart().
    if (newMethod != SendingMethod::Phone)
        m_phones.endConnections();
    m_state.stopRequest = false;
    if (receiving)
        m_getRecvSms.start();
    if (reconnecting)
        m_checkNet.start();
    m_changing = false;
    // Runs after m_changing is cleared, so the timers it starts are not blocked by the change.
    startMethod();
    return stored;
}

void SmsEngine::gatewayStart()
{
    const GatewayProxies::Renewed renewed = GatewayProxies::renew(GatewaySettings::current());
    EngineEventLog& log = m_phones.eventLog();
    const SendingMethod inForce = method();
    // Only a renewed first gateway restarts sending and receiving; the first send after this comes
    // one full interval later.
    if (renewed.gateway1) {
        log.addNetworkEvent(toInt(inForce), QStringLiteral("短信网关连接"), 0,
                            ResultCodes::smsServiceText(0));
        if (m_thread && !m_thread->sending())
            m_thread->startSending(m_timings.send, m_timings.send);
        m_getRecvSms.start();
        m_checkNet.stop();
    }
    if (renewed.gateway2) {
        m_checkNet.stop();
        log.addNetworkEvent(toInt(inForce), QStringLiteral("短信网关二连接"), 0,
                            inForce == SendingMethod::TelecomGateway ? ResultCodes::teleServiceText(0)
                                                                     : ResultCodes::smsServiceText(0));
    }
}

void SmsEngine::gatewayWindowClosed()
{
    if (!m_running || m_changing)
        return;
    // Closing the gateway window reconnects when sending is off or when the method in force has no
    // interface.
    const bool noInterface = (method() == SendingMethod::MobileGateway && !GatewayProxies::smsService())
                             || (method() == SendingMethod::TelecomGateway && !GatewayProxies::teleService());
    if (!sendTimerActive() || noInterface)
        gatewayStart();
}

void SmsEngine::phoneStart()
{
    // Connections are restarted before the send timer runs, so its first pass finds them.
    m_phones.restartConnections();
    if (m_thread && !m_thread->sending())
        m_thread->startSending(m_timings.send, m_timings.send);
    m_phones.setStatusText(QStringLiteral("短信发送方式：手机发送"));
}

void SmsEngine::receiveFromGateway()
{
    if (m_thread)
        m_thread->requestGatewayReceive();
}
