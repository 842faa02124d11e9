/*
 * Connects one slot for a single job and blocks until the phone answers. Handlers set in the
 * constructor record the connection and PIN reports in flags, and connect() turns those flags into
 * a message. connect() waits twice in local event loops, first for the connection report and then
 * for the PIN exchange, and both waits share one deadline.
 */
#include "phone/PhoneSlotSession.h"

#include "phone/GammuPhoneLibrary.h"
#include "phone/PhoneSlot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Members are built in declaration order, so m_settings and m_log exist before m_connections takes
// them.
PhoneSlotSession::PhoneSlotSession(int slot, PhoneConnections::SlotFactory factory)
    : m_slot(slot)
    , m_log(m_settings)
    , m_connections(m_settings, m_log, std::move(factory))
{
    // The handlers use the slot device as context, so they run on its thread and go away with it.
    PhoneSlot* slotDevice = device();
    // Connected after the connections' own handler, which reads the PIN first.
    QObject::connect(slotDevice, &PhoneSlot::securityRequested, slotDevice, [this](int, int type) {
        // Only type 2 counts as a PIN request here; other types leave the flags unchanged.
        if (type != 2)
            return;
        m_pinRequested = true;
        // Example: a stored PIN of "123" sets m_pinTooShort.
        m_pinTooShort = m_settings.pin(m_slot).size() < 4;
    });
    QObject::connect(&m_connections, &PhoneConnections::pinEntered, slotDevice, [this](int, bool accepted) {
        m_pinAnswered = true;
        m_pinAccepted = accepted;
    });
    QObject::connect(&m_connections, &PhoneConnections::slotStateChanged, slotDevice,
                     [this](int, bool connected, int result) {
                         m_answered = true;
                         m_connected = connected;
                         m_result = result;
                     });
}

PhoneSlotSession::~PhoneSlotSession()
{
    m_connections.endConnections();
}

QString PhoneSlotSession::connect(int waitSeconds)
{
    m_connections.startSlot(m_slot);
    // The qint64 cast keeps the product from overflowing int, and 60 gives 60000 ms. A negative
    // waitSeconds gives a deadline that never expires.
    const QDeadlineTimer deadline(qint64(waitSeconds) * 1000);
    waitUntil([this] { return m_answered; }, deadline);
    // Built only to name the device and connection in the messages below.
    const PhoneConnectionParams params =
            PhoneConnections::connectionParams(m_settings.port(m_slot), m_settings.connection(m_slot));
    // No slotStateChanged report arrived before the deadline.
    if (!m_answered)
        return QStringLiteral("phone %1: no answer from %2 within %3 s")
                .arg(m_slot)
                .arg(params.device)
                .arg(waitSeconds);
    if (!m_connected) {
        QString message =
                QStringLiteral("phone %1: cannot connect to %2 (%3): %4")
                        .arg(m_slot)
                        .arg(params.device, params.connection, GammuPhoneLibrary::resultText(m_result));
        const QString hint = PhoneConnections::failureHint(params.device, m_result);
        // The hint goes on its own line, and only when the connections offer one for this result.
        if (!hint.isEmpty())
            message += QLatin1Char('\n') + hint;
        return message;
    }
    // The security state follows the connection on the slot's worker.
    device()->waitForWorker();
    // What the worker reported meanwhile is queued for this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // Uses the first wait's deadline, so both waits together stay within waitSeconds. Without a
    // PIN request it returns at once.
    waitUntil([this] { return !m_pinRequested || m_pinAnswered; }, deadline);
    return pinProblem();
}

void PhoneSlotSession::waitUntil(const std::function<bool()>& done, const QDeadlineTimer& deadline)
{
    // Nothing to wait for when the condition already holds or the time is up.
    if (done() || deadline.hasExpired())
        return;
    // Each report of the phone is a chance that the wait is over.
    QEventLoop loop;
    const auto check = [&loop, &done] {
        if (done())
            loop.quit();
    };
    // These connections are made after the constructor's, so the flags are already updated when
    // check runs.
    QObject::connect(&m_connections, &PhoneConnections::slotStateChanged, &loop, check);
    QObject::connect(&m_connections, &PhoneConnections::pinEntered, &loop, check);
    QObject::connect(device(), &PhoneSlot::securityRequested, &loop, check);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A deadline that never expires starts no timer, so only done() ends the loop.
    if (!deadline.isForever())
        timeout.start(std::chrono::milliseconds(deadline.remainingTime()));
    loop.exec();
}

QString PhoneSlotSession::pinProblem() const
{
    // Checks run in order: no request or an accepted PIN gives empty, then a too-short PIN, then
    // no answer, then refusal.
    if (!m_pinRequested || m_pinAccepted)
        return {};
    const QString key = QStringLiteral("[%1] PIN").arg(SmsServerSettings::section(m_slot));
    if (m_pinTooShort)
        return QStringLiteral("phone %1: the phone asks for its PIN, but %2 has fewer than 4 characters")
                .arg(m_slot)
                .arg(key);
    if (!m_pinAnswered)
        return QStringLiteral("phone %1: the phone asks for its PIN and did not answer the one entered")
                .arg(m_slot);
    return QStringLiteral("phone %1: the phone refused the PIN in %2; the key is removed from "
                          "SmsServer.ini, so the next connection enters the default PIN")
            .arg(m_slot)
            .arg(key);
}
