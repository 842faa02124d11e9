/*
 * Drives one slot's phone library from other threads. A PhoneWorker on a dedicated QThread owns
 * the library, and calls reach it in two ways: start, end and asynchronous code entry are queued,
 * while the other calls go through onWorker and block until the worker has run them. Each
 * connection gets a new handle, and worker reports come back tagged with it; isCurrent drops those
 * of an ended or replaced connection. Phone details are kept under m_infoMutex so any thread can
 * read them.
 */
#include "phone/PhoneSlot.h"

#include "phone/GammuPhoneLibrary.h"
#include "phone/PhoneWorker.h"

#include <QThread>

// Runs f on the worker thread and returns its result. On that thread f is called directly, because
// a blocking queued call into the caller's own thread would deadlock. Elsewhere the call waits in
// the worker's queue behind everything posted before it, which waitForWorker relies on. Result
// must be default-constructible and assignable.
template <typename F>
auto PhoneSlot::onWorker(F&& f)
{
    using Result = std::invoke_result_t<F, PhoneLibrary&>;
    PhoneWorker* worker = m_worker;
    if (QThread::currentThread() == m_thread)
        return f(worker->library());
    // Placeholder that the worker overwrites before the blocking call returns.
    Result result{};
    QMetaObject::invokeMethod(
            worker, [worker, &f, &result] { result = f(worker->library()); }, Qt::BlockingQueuedConnection);
    return result;
}

PhoneSlot::PhoneSlot(int slot, QObject* parent)
    : PhoneSlot(slot, gammuFactory(), parent)
{}

PhoneSlot::PhoneSlot(int slot, PhoneLibraryFactory factory, QObject* parent)
    : QObject(parent)
    , m_slot(slot)
{
    // Registered so these types can travel in queued signals and calls between the two threads.
    qRegisterMetaType<SmsMessage>();
    qRegisterMetaType<PhoneInfo>();
    qRegisterMetaType<QList<SmsMessage>>();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("phone%1").arg(slot));
    // The worker has no parent so it can be moved to the thread; the destructor deletes it there.
    m_worker = new PhoneWorker(factory());
    m_worker->moveToThread(m_thread);
    // With this as context, a signal emitted on the worker thread arrives queued, and the lambda
    // runs on this object's thread.
    connect(m_worker, &PhoneWorker::phoneState, this,
            [this](int handle, bool connected, int result, const PhoneInfo& info) {
                // Details are stored only on a connected report, so a disconnect leaves the last
                // ones until the next start or end clears them.
                if (!isCurrent(handle))
                    return;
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

PhoneSlot::~PhoneSlot()
{
    // Zeroed first so isCurrent rejects anything still delivered. The worker is then deleted on
    // its own thread, where its destructor ends the connection, and only after that is the thread
    // stopped.
    m_handle = 0;
    PhoneWorker* worker = m_worker;
    QMetaObject::invokeMethod(
            worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

PhoneInfo PhoneSlot::phoneInfo() const
{
    QMutexLocker lock(&m_infoMutex);
    return m_info;
}

int PhoneSlot::startConnection(const PhoneConnectionParams& params)
{
    // m_handle is set before the start is queued, so reports of the previous connection fail
    // isCurrent at once: after handles 3 then 4, reports tagged 3 are dropped. The params are
    // captured by value because the call runs later.
    const int handle = ++m_lastHandle;
    m_handle = handle;
    {
        QMutexLocker lock(&m_infoMutex);
        m_info = {};
    }
    PhoneWorker* worker = m_worker;
    QMetaObject::invokeMethod(
            worker, [worker, handle, params] { worker->start(handle, params); }, Qt::QueuedConnection);
    return handle;
}

void PhoneSlot::endConnection()
{
    // Handle 0 never passes isCurrent, so every report still queued is dropped.
    m_handle = 0;
    {
        QMutexLocker lock(&m_infoMutex);
        m_info = {};
    }
    PhoneWorker* worker = m_worker;
    QMetaObject::invokeMethod(
            worker, [worker] { worker->end(); }, Qt::QueuedConnection);
}

void PhoneSlot::enterSecurityCodeAsync(const SecurityCode& code)
{
    // The handle is taken now, so an answer arriving after a new connection has started is not
    // emitted.
    const int handle = m_handle;
    PhoneWorker* worker = m_worker;
    QMetaObject::invokeMethod(
            worker,
            [this, worker, handle, code] {
                const int result = worker->library().enterSecurityCode(code);
                // Posted back to this object's thread, where the handle is checked again at
                // delivery.
                QMetaObject::invokeMethod(this, [this, handle, code, result] {
                    if (isCurrent(handle))
                        Q_EMIT securityCodeEntered(handle, code.code, result);
                });
            },
            Qt::QueuedConnection);
}

bool PhoneSlot::getNextSmsMessage(SmsMultiPart& message, bool start)
{
    // message is filled on the worker thread while the calling thread waits.
    return onWorker(
            [&message, start](PhoneLibrary& library) { return library.getNextSmsMessage(message, start); });
}

int PhoneSlot::deleteSmsMessage(const SmsMessage& message)
{
    return onWorker([&message](PhoneLibrary& library) { return library.deleteSmsMessage(message); });
}

int PhoneSlot::sendSmsMessage(const SmsMessage& part, int timeoutSeconds)
{
    return onWorker([&part, timeoutSeconds](PhoneLibrary& library) {
        return library.sendSmsMessage(part, timeoutSeconds);
    });
}

int PhoneSlot::enterSecurityCode(const SecurityCode& code)
{
    return onWorker([&code](PhoneLibrary& library) { return library.enterSecurityCode(code); });
}

std::optional<QString> PhoneSlot::getManufacturer()
{
    return onWorker([](PhoneLibrary& library) { return library.getManufacturer(); });
}

std::optional<QString> PhoneSlot::getModelName()
{
    return onWorker([](PhoneLibrary& library) { return library.getModelName(); });
}

std::optional<QString> PhoneSlot::getImei()
{
    return onWorker([](PhoneLibrary& library) { return library.getImei(); });
}

std::optional<double> PhoneSlot::getFirmwareVersion()
{
    return onWorker([](PhoneLibrary& library) { return library.getFirmwareVersion(); });
}

void PhoneSlot::waitForWorker()
{
    // Returns only after every call queued before it has run.
    onWorker([](PhoneLibrary&) { return 0; });
}

SmsMultiPart PhoneSlot::makeMultiPartSms(const QString& text, SmsPartHeader header)
{
    return GammuPhoneLibrary::makeMultiPartSms(text, header);
}

QString PhoneSlot::libraryVersion()
{
    return GammuPhoneLibrary::libraryVersion();
}

PhoneLibraryFactory PhoneSlot::gammuFactory()
{
    // Each call of the factory makes a new library.
    return [] { return std::make_unique<GammuPhoneLibrary>(); };
}
