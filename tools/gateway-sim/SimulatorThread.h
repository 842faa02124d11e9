#pragma once

#include "GatewaySimulator.h"

#include <QString>
#include <QThread>

// Runs a GatewaySimulator on a thread of its own, so that a synchronous client on the
// calling thread, or a delay inside the simulator, blocks nobody else.
class SimulatorThread
{
public:
    SimulatorThread();
    ~SimulatorThread();

    // Listens on loopback; returns the port, 0 on failure.
    quint16 start();
    GatewaySimulator& simulator() { return *m_simulator; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;

private:
    QThread m_thread;
    GatewaySimulator* m_simulator;
    quint16 m_port = 0;
};
