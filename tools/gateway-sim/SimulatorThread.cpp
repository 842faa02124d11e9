/*
 * Starts the thread in the constructor. Then start() asks the simulator, over there, to listen,
 * and stores the port.
 */
#include "SimulatorThread.h"

#include <QMetaObject>

SimulatorThread::SimulatorThread()
    : m_simulator(new GatewaySimulator)
{
    m_simulator->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_simulator, &QObject::deleteLater);
    m_thread.start();
}

SimulatorThread::~SimulatorThread()
{
    m_thread.quit();
    m_thread.wait();
}

quint16 SimulatorThread::start()
{
    // The blocking connection makes m_port written before start() reads it.
    QMetaObject::invokeMethod(
            m_simulator, [this] { m_port = m_simulator->start(); }, Qt::BlockingQueuedConnection);
    return m_port;
}

QString SimulatorThread::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}
