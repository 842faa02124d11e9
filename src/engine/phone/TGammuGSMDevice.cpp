/*
 * Runs one phone library per device slot on a thread of its own, and lets the rest of the program
 * reach it from other threads. Starting and ending a connection, and the asynchronous security
 * code, are posted to the worker without waiting. Their answers come back as signals tagged with a
 * handle, and a signal is dropped unless isCurrent accepts its handle. The synchronous calls go
 * through onWorker, which blocks the caller until the library call has run on the worker thread.
 * The cached phone info and every write to it share one mutex.
 */
#include "engine/phone/TGammuGSMDevice.h"

#include "engine/phone/GammuPhoneLibrary.h"
#include "engine/phone/PhoneWorker.h"

#include <QThread>

// Runs f against the worker's library and returns its result. On the worker thread f is called
// directly, because a blocking queued call to an object on the calling thread would wait for
// itself forever. On any other thread the caller blocks until the lambda has run, which is why f
// and result may be captured by reference. Result must be default-constructible.
template <typename F>
auto TGammuGSMDevice::onWorker(F&& f)
{
    using Result = std::invoke_result_t<F, PhoneLibrary&>;
    PhoneWorker* worker = m_worker;
    if (QThread::currentThread() == m_thread)
        return f(worker->library());
    Result result{};
    QMetaObject::invokeMethod(
            worker, [worker, &f, &result] { result = f(worker->library()); }, Qt::BlockingQueuedConnection);
    return result;
}

TGammuGSMDevice::TGammuGSMDevice(int slot, PhoneLibraryFactory factory, QObject* parent)
    : QObject(parent)
    , m_slot(slot)
{
    // Registered so these types can be carried by the queued, cross-thread connections below.
    qRegisterMetaType<SmsMessage>();
    qRegisterMetaType<PhoneInfo>();
    qRegisterMetaType<QList<SmsMessage>>();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("phone%1").arg(slot));
    // The worker is built on this thread and then moved, so its slots and queued calls run on
    // m_thread.
    m_worker = new PhoneWorker(factory());
    m_worker->moveToThread(m_thread);
    // The worker lives on another thread, so these connections are queued and the lambdas run on
    // this object's thread. Each lambda drops signals whose handle isCurrent rejects, so events
    // from an earlier connection do not reach the current one.
    connect(m_worker, &PhoneWorker::phoneState, this,
            [this](int handle, bool connected, int result, const PhoneInfo& info) {
                if (!isCurrent(handle))
                    return;
                // Info is kept only from a connected phone; a failed connection leaves the info
                // that startConnection cleared.
                if (connected) {
                    QMutexLocker lock(&m_infoMutex);
                    m_info = info;
                }
                Q_EMIT phoneStateChanged(handle, connected, result);
            });
    connect(m_worker, &PhoneWorker::security, this, [this](int handle, int type) {
        if (isCurrent(handle))
            Q_EMIT securityRequested(handle, type);
    });
    connect(m_worker, &PhoneWorker::messages, this, [this](int handle) {
        if (isCurrent(handle))
            Q_EMIT messagesWaiting(handle);
    });
    m_thread->start();
}

TGammuGSMDevice::~TGammuGSMDevice()
{
    // The handle is cleared before the worker goes, as endConnection does.
    m_handle = 0;
    PhoneWorker* worker = m_worker;
    // A QObject is deleted on its own thread. The blocking call returns only after the deletion
    // has run, so the thread is not stopped while the worker still exists.
    QMetaObject::invokeMethod(
            worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    // The event loop is stopped and waited for before the QThread object is deleted, because
    // deleting a running QThread is an error.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

PhoneInfo TGammuGSMDevice::phoneInfo() const
{
    QMutexLocker lock(&m_infoMutex);
    return m_info;
}

int TGammuGSMDevice::startConnection(const PhoneConnectionParams& params)
{
    // Each start gets a new handle: 1 for the first call, 2 for the next. This lets replies to an
    // earlier start be told apart.
    const int handle = ++m_lastHandle;
    m_handle = handle;
    {
        QMutexLocker lock(&m_infoMutex);
        // Cleared so that phoneInfo does not report the previous phone while the new connection is
        // pending.
        m_info = {};
    }
    PhoneWorker* worker = m_worker;
    // Queued, not blocking: the call returns at once, and the outcome arrives later as
    // phoneStateChanged with this handle.
    QMetaObject::invokeMethod(
            worker, [worker, handle, params] { worker->start(handle, params); }, Qt::QueuedConnection);
    return handle;
}

void TGammuGSMDevice::endConnection()
{
    m_handle = 0;
    {
        QMutexLocker lock(&m_infoMutex);
        m_info = {};
    }
    PhoneWorker* worker = m_worker;
    // Queued behind any earlier start, so the worker ends whatever connection it has by the time
    // the call arrives.
    QMetaObject::invokeMethod(
            worker, [worker] { worker->end(); }, Qt::QueuedConnection);
}

void TGammuGSMDevice::enterSecurityCodeAsync(const SecurityCode& code)
{
    // The handle is taken at call time, so a result that arrives after the connection has changed
    // is dropped.
    const int handle = m_handle;
    PhoneWorker* worker = m_worker;
    QMetaObject::invokeMethod(
            worker,
            [this, worker, handle, code] {
                const int result = worker->library().enterSecurityCode(code);
                // Posted back to this object's thread, where the handle is checked against the
                // connection current at that moment.
                QMetaObject::invokeMethod(this, [this, handle, code, result] {
                    if (isCurrent(handle))
                        Q_EMIT securityCodeEntered(handle, code.code, result);
                });
            },
            Qt::QueuedConnection);
}

bool TGammuGSMDevice::getNextSmsMessage(SmsMultiPart& message, bool start)
{
    return onWorker(
            [&message, start](PhoneLibrary& library) { return library.getNextSmsMessage(message, start); });
}

int TGammuGSMDevice::deleteSmsMessage(const SmsMessage& message)
{
    return onWorker([&message](PhoneLibrary& library) { return library.deleteSmsMessage(message); });
}

// The caller waits for the whole library send, which is given timeoutSeconds.
int TGammuGSMDevice::sendSmsMessage(const SmsMessage& part, int timeoutSeconds)
{
    return onWorker([&part, timeoutSeconds](PhoneLibrary& library) {
        return library.sendSmsMessage(part, timeoutSeconds);
    });
}

int TGammuGSMDevice::enterSecurityCode(const SecurityCode& code)
{
    return onWorker([&code](PhoneLibrary& library) { return library.enterSecurityCode(code); });
}

std::optional<QString> TGammuGSMDevice::getManufacturer()
{
    return onWorker([](PhoneLibrary& library) { return library.getManufacturer(); });
}

std::optional<QString> TGammuGSMDevice::getModelName()
{
    return onWorker([](PhoneLibrary& library) { return library.getModelName(); });
}

std::optional<QString> TGammuGSMDevice::getImei()
{
    return onWorker([](PhoneLibrary& library) { return library.getImei(); });
}

std::optional<double> TGammuGSMDevice::getFirmwareVersion()
{
    return onWorker([](PhoneLibrary& library) { return library.getFirmwareVersion(); });
}

// Queued calls reach the worker in order, so this returns once every call posted before it has
// run.
void TGammuGSMDevice::waitForWorker()
{
    onWorker([](PhoneLibrary&) { return 0; });
}

// Static, and no worker is needed: both of these go straight to GammuPhoneLibrary on the calling
// thread.
SmsMultiPart TGammuGSMDevice::makeMultiPartSms(const QString& text, SmsPartHeader header)
{
    return GammuPhoneLibrary::makeMultiPartSms(text, header);
}

QString TGammuGSMDevice::libraryVersion()
{
    return GammuPhoneLibrary::libraryVersion();
}
