/*
 * Owns one phone library on the slot's worker thread. start opens a connection whose callbacks
 * emit signals tagged with its handle, and a timer calls the library's service every
 * ServiceInterval ms while it is open. end stops both.
 */
#include "phone/PhoneWorker.h"

#include <QTimer>

PhoneWorker::PhoneWorker(std::unique_ptr<PhoneLibrary> library)
    : m_library(std::move(library))
{}

PhoneWorker::~PhoneWorker()
{
    end();
}

void PhoneWorker::start(int handle, const PhoneConnectionParams& params)
{
    // Closes any previous connection first, so only one is ever open.
    end();
    // The timer is made on first use, with this as parent, on the worker's thread.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(ServiceInterval);
        connect(m_timer, &QTimer::timeout, this, [this] { m_library->service(); });
    }
    PhoneLibrary::Callbacks callbacks;
    callbacks.phoneState = [this, handle](bool connected, int result) {
        // Read while the phone is known to answer, so the user interface never asks it.
        Q_EMIT phoneState(handle, connected, result, connected ? readInfo() : PhoneInfo{});
    };
    callbacks.security = [this, handle](int type) { Q_EMIT security(handle, type); };
    callbacks.messages = [this, handle] { Q_EMIT messages(handle); };
    // Set before starting, so end() closes this connection even if startConnection reported
    // nothing yet.
    m_started = true;
    m_library->startConnection(params, std::move(callbacks));
    m_timer->start();
}

void PhoneWorker::end()
{
    if (m_timer)
        m_timer->stop();
    // m_started limits endConnection to once per start, so end may be called repeatedly, as the
    // destructor does.
    if (m_started) {
        m_started = false;
        m_library->endConnection();
    }
}

PhoneInfo PhoneWorker::readInfo()
{
    PhoneInfo info;
    info.manufacturer = m_library->getManufacturer();
    info.model = m_library->getModelName();
    info.imei = m_library->getImei();
    info.firmware = m_library->getFirmwareVersion();
    return info;
}
