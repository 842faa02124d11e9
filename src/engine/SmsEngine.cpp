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

#include <QCoreApplication>
#include <QElapsedTimer>

SmsEngine::SmsEngine(QString homePath, const AppConfig& config, PhoneConnections& phones, QObject* parent)
    : QObject(parent)
    , m_homePath(std::move(homePath))
    , m_config(config)
    , m_connectionName(QStringLiteral("sms-engine-%1").arg(quintptr(this), 0, 16))
    , m_phones(phones)
{
    m_sendTimer.setInterval(firstSendInterval);
    m_checkNet.setInterval(reconnectInterval);
    m_getRecvSms.setInterval(receiveInterval);
    connect(&m_sendTimer, &QTimer::timeout, this, &SmsEngine::sendTimerTick);
    connect(&m_checkNet, &QTimer::timeout, this, [this] {
        if (!m_sendTimer.isActive())
            gatewayStart();
    });
    connect(&m_getRecvSms, &QTimer::timeout, this, &SmsEngine::receiveFromGateway);
    connect(&m_phones, &PhoneConnections::messagesWaiting, this, [this](int slot) {
        if (m_thread && m_phones.settings().receive(slot))
            m_thread->requestPhoneDrain(slot);
    });
    connect(&m_phones, &PhoneConnections::connectionsRestarted, this, &SmsEngine::countersChanged);
}

SmsEngine::~SmsEngine()
{
    if (m_running)
        stop();
    m_thread.reset();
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
    return start(1, error);
}

void SmsEngine::holdTimers()
{
    m_sendTimer.stop();
    m_checkNet.stop();
    m_getRecvSms.stop();
}

bool SmsEngine::start(int firstMethod, QString* error)
{
    m_state.sent = 0;
    m_state.failed = 0;
    m_state.received = 0;
    m_state.minPhoneLen = m_config.minPhoneLen();
    m_checkNet.stop();
    m_state.stopRequest = false;

    QString why;
    m_db = ProgramDatabase::open(m_homePath, m_connectionName, &why);
    const std::optional<GatewaySettings> gateways =
            m_db.isOpen() ? GatewaySettings::ensureAndRead(m_db, &why) : std::nullopt;
    if (!gateways) {
        if (error)
            *error = why;
        return false;
    }
    GatewaySettings::setCurrent(*gateways);
    // Every start of the monitor begins with the mobile gateway, whatever row -2 holds.
    m_state.method = firstMethod;

    m_thread = std::make_unique<SendThread>(m_homePath, m_state, m_phones);
    connect(m_thread.get(), &SendThread::outgoingAdded, &m_outgoing, &SmsListModel::addRow);
    connect(m_thread.get(), &SendThread::outgoingStatusChanged, &m_outgoing, &SmsListModel::setStatus);
    connect(m_thread.get(), &SendThread::incomingAdded, &m_incoming, &SmsListModel::addRow);
    connect(m_thread.get(), &SendThread::countersUpdated, this, &SmsEngine::countersChanged);
    connect(m_thread.get(), &SendThread::notificationRequested, this, &SmsEngine::notificationRequested);
    connect(m_thread.get(), &SendThread::sendingPaused, this, [this] {
        m_checkNet.start();
        m_sendTimer.stop();
    });
    m_thread->start(QThread::IdlePriority);
    m_sendTimer.setInterval(firstSendInterval);
    m_sendTimer.start();
    m_running = true;
    Q_EMIT countersChanged();
    startMethod();
    return true;
}

void SmsEngine::startMethod()
{
    Q_EMIT methodMenusChanged(method());
    if (method() == 0)
        phoneStart();
    else
        gatewayStart();
}

void SmsEngine::sendTimerTick()
{
    m_sendTimer.setInterval(sendInterval);
    if (m_thread)
        m_thread->resume();
}

void SmsEngine::waitForThread(int maxWaitMs, bool keepWindowsPainted)
{
    if (!m_thread)
        return;
    QElapsedTimer waited;
    waited.start();
    while (!m_thread->isSuspended() && (maxWaitMs < 0 || waited.elapsed() < maxWaitMs)) {
        // A phone send may take up to its timeout: the windows keep painting and the
        // lists keep filling meanwhile, while the user's input waits.
        if (keepWindowsPainted)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(keepWindowsPainted ? 20 : 100);
    }
}

void SmsEngine::stop(int maxWaitMs)
{
    m_sendTimer.stop();
    m_getRecvSms.stop();
    m_checkNet.stop();
    m_state.stopRequest = true;
    waitForThread(maxWaitMs);
    if (method() == 0)
        m_phones.endConnections();
    m_running = false;
}

bool SmsEngine::changeMethod(int newMethod, QString* error)
{
    if (newMethod == method())
        return true;
    m_state.method = newMethod;
    const bool stored =
            SysParams::setValue(m_db, SysParams::SendingMethod, QString::number(newMethod), error);
    Q_EMIT methodMenusChanged(-1);
    m_sendTimer.stop();
    m_state.stopRequest = true;
    waitForThread(-1, true);
    if (newMethod != 0)
        m_phones.endConnections();
    m_state.stopRequest = false;
    startMethod();
    return stored;
}

void SmsEngine::gatewayStart()
{
    const GatewayProxies::Renewed renewed = GatewayProxies::renew(GatewaySettings::current());
    EngineEventLog& log = m_phones.eventLog();
    if (renewed.gateway1) {
        log.addNetworkEvent(method(), QStringLiteral("短信网关连接"), 0, ResultCodes::smsServiceText(0));
        m_sendTimer.start();
        m_getRecvSms.start();
        m_checkNet.stop();
    }
    if (renewed.gateway2) {
        m_checkNet.stop();
        log.addNetworkEvent(method(), QStringLiteral("短信网关二连接"), 0,
                            method() == 2 ? ResultCodes::teleServiceText(0) : ResultCodes::smsServiceText(0));
    }
}

void SmsEngine::phoneStart()
{
    m_phones.restartConnections();
    m_sendTimer.start();
    m_phones.setStatusText(QStringLiteral("短信发送方式：手机发送"));
}

void SmsEngine::receiveFromGateway()
{
    if (m_thread)
        m_thread->requestGatewayReceive();
}
