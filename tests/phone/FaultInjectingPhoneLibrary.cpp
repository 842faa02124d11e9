/*
 * Wraps a real phone layer and lets a test make connecting fail, answer PIN entry, fail or cut off
 * sends, hide phone details and drop the link, all through a shared Plan read under its mutex.
 * Most calls check the Plan and then pass straight to the inner layer. startConnection() stores
 * the callbacks so service() can later report a lost phone, and m_up records whether the inner
 * connection is open, so a drop and servicing only act while connected. factory() gives each slot
 * a fresh wrapper around a Gammu layer, all sharing one Plan.
 */
#include "FaultInjectingPhoneLibrary.h"

#include "phone/GammuPhoneLibrary.h"

FaultInjectingPhoneLibrary::FaultInjectingPhoneLibrary(std::unique_ptr<PhoneLibrary> inner,
                                                       std::shared_ptr<Plan> plan)
    : m_inner(std::move(inner))
    , m_plan(std::move(plan))
{}

int FaultInjectingPhoneLibrary::startConnection(const PhoneConnectionParams& params, Callbacks callbacks)
{
    // Kept so service() can report a drop long after startConnection() has returned.
    m_callbacks = callbacks;
    int connectResult;
    int securityType;
    {
        // The values are copied out under the lock and used after it is released, so the inner
        // layer is never called with the mutex held.
        QMutexLocker lock(&m_plan->mutex);
        connectResult = m_plan->connectResult;
        securityType = m_plan->securityType;
    }
    // A planned failure never reaches the inner layer. The caller sees the same code through
    // phoneState and through the return value.
    if (connectResult != PhoneResult::Ok) {
        m_up = false;
        if (callbacks.phoneState)
            callbacks.phoneState(false, connectResult);
        return connectResult;
    }
    Callbacks inner = callbacks;
    // With a forced security type, the inner layer's own security report is suppressed. The test's
    // type is then the only one the caller sees, and it is sent only after a successful open.
    if (securityType >= 0)
        inner.security = nullptr;
    const int result = m_inner->startConnection(params, inner);
    m_up = result == PhoneResult::Ok;
    if (m_up && securityType >= 0 && callbacks.security)
        callbacks.security(securityType);
    return result;
}

void FaultInjectingPhoneLibrary::endConnection()
{
    // Cleared so later service() calls stop servicing the inner layer and a pending drop is
    // ignored.
    m_up = false;
    m_inner->endConnection();
}

bool FaultInjectingPhoneLibrary::getNextSmsMessage(SmsMultiPart& message, bool start)
{
    return m_inner->getNextSmsMessage(message, start);
}

int FaultInjectingPhoneLibrary::deleteSmsMessage(const SmsMessage& message)
{
    return m_inner->deleteSmsMessage(message);
}

int FaultInjectingPhoneLibrary::sendSmsMessage(const SmsMessage& part, int timeoutSeconds)
{
    {
        // Every attempt is counted, refused ones included.
        QMutexLocker lock(&m_plan->mutex);
        ++m_plan->sendCalls;
        // Order matters: a used-up loss budget wins over sendResult, and only sends that pass both
        // checks are counted down and recorded. With sendsBeforeLoss 2, two sends go out and every
        // later one returns NotConnected; -1 never reaches zero.
        if (m_plan->sendsBeforeLoss == 0)
            return PhoneResult::NotConnected;
        if (m_plan->sendResult != PhoneResult::Ok)
            return m_plan->sendResult;
        if (m_plan->sendsBeforeLoss > 0)
            --m_plan->sendsBeforeLoss;
        m_plan->sentParts.append(part);
    }
    // The inner send runs outside the lock, and a part stays recorded even if the inner layer then
    // fails it.
    return m_inner->sendSmsMessage(part, timeoutSeconds);
}

int FaultInjectingPhoneLibrary::enterSecurityCode(const SecurityCode& code)
{
    // The PIN exchange exists only in the Plan and never reaches the inner layer. Each code is
    // logged before it is judged, wrong ones included.
    QMutexLocker lock(&m_plan->mutex);
    m_plan->enteredPins.append(code.code);
    return m_plan->acceptedPins.contains(code.code) ? PhoneResult::Ok : m_plan->pinRefusal;
}

std::optional<QString> FaultInjectingPhoneLibrary::getManufacturer()
{
    {
        QMutexLocker lock(&m_plan->mutex);
        // Checked before the inner call, so the phone's real answer is hidden entirely.
        if (m_plan->manufacturerUnknown)
            return std::nullopt;
    }
    return m_inner->getManufacturer();
}

std::optional<QString> FaultInjectingPhoneLibrary::getModelName()
{
    {
        QMutexLocker lock(&m_plan->mutex);
        if (m_plan->modelUnknown)
            return std::nullopt;
    }
    return m_inner->getModelName();
}

std::optional<QString> FaultInjectingPhoneLibrary::getImei()
{
    return m_inner->getImei();
}

std::optional<double> FaultInjectingPhoneLibrary::getFirmwareVersion()
{
    {
        QMutexLocker lock(&m_plan->mutex);
        // A set firmware value replaces whatever the phone reports.
        if (m_plan->firmware)
            return m_plan->firmware;
    }
    return m_inner->getFirmwareVersion();
}

void FaultInjectingPhoneLibrary::service()
{
    bool drop;
    {
        QMutexLocker lock(&m_plan->mutex);
        // Reading and clearing in one locked step makes each drop request take effect at most
        // once.
        drop = m_plan->dropConnection;
        m_plan->dropConnection = false;
    }
    // A drop requested while not connected is consumed and ignored.
    if (drop && m_up) {
        m_up = false;
        m_inner->endConnection();
        if (m_callbacks.phoneState)
            m_callbacks.phoneState(false, 12);
        return;
    }
    if (m_up)
        m_inner->service();
}

PhoneLibraryFactory FaultInjectingPhoneLibrary::factory(std::shared_ptr<Plan> plan)
{
    // The lambda holds its own copy of the shared pointer, so every library it makes, across slots
    // and reconnects, reads and writes the same Plan.
    return [plan] {
        return std::make_unique<FaultInjectingPhoneLibrary>(std::make_unique<GammuPhoneLibrary>(), plan);
    };
}
