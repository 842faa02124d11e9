#pragma once

#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"

#include <QDeadlineTimer>
#include <functional>

// One device slot connected for a single job, such as a command of the command-line
// tool: SmsServer.ini of the program home says how, and the PIN is entered when the
// phone asks for it. connect() waits for the phone, so it is not for the user
// interface of the program.
class PhoneSlotSession
{
public:
    explicit PhoneSlotSession(int slot, PhoneConnections::SlotFactory factory = {});
    ~PhoneSlotSession();

    // Empty when the phone is connected and takes what it is sent; otherwise what went
    // wrong and, where there is something to do about it, what to do.
    QString connect(int waitSeconds = 60);

    PhoneSlot* device() const { return m_connections.slot(m_slot); }
    SmsServerSettings& settings() { return m_settings; }
    EngineEventLog& eventLog() { return m_log; }

private:
    QString pinProblem() const;
    // Runs this thread's events until done() holds or the deadline passed.
    void waitUntil(const std::function<bool()>& done, const QDeadlineTimer& deadline);

    const int m_slot;
    SmsServerSettings m_settings;
    EngineEventLog m_log;
    PhoneConnections m_connections;
    bool m_answered = false;
    bool m_connected = false;
    int m_result = 0;
    bool m_pinRequested = false;
    bool m_pinTooShort = false;
    bool m_pinAnswered = false;
    bool m_pinAccepted = false;
};
