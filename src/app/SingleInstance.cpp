#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <unistd.h>

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");

} // namespace

SingleInstance::SingleInstance(const QString& homePath, QObject* parent)
    : QObject(parent)
    , m_homePath(homePath)
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& homePath)
{
    // Socket names live in one namespace for the whole machine: the user keeps two
    // accounts apart, the hash of the home two installations of one user.
    const QByteArray home = QDir(homePath).absolutePath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("VelmoraSmsByTobrin-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

QString SingleInstance::lockFilePath() const
{
    return m_homePath + QStringLiteral("/.velmora-sms.lock");
}

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        const QString name = serverName(m_homePath);
        // We own the lock, so a socket left by a crashed copy is stale.
        QLocalServer::removeServer(name);
        m_server->listen(name);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
        return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // The lock cannot be made at all (a read-only home): one copy cannot be
        // enforced, which is no reason to refuse to run.
        m_lock.reset();
        return true;
    }
    signalRunningCopy();
    m_lock.reset();
    return false;
}

bool SingleInstance::hold()
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    const bool heldByOther = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return !heldByOther;
}

bool SingleInstance::signalRunningCopy() const
{
    // The running copy may have taken the lock a moment ago and not be listening yet.
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName(m_homePath));
        if (socket.waitForConnected(500)) {
            socket.write(raiseRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        // Not a wait for a state: before the running copy listens, a connect fails at
        // once and there is nothing to be told of, so the tries are spaced. This runs
        // before any window exists.
        QThread::msleep(100);
    }
    return false;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto readRequests = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == raiseRequest)
                    Q_EMIT raiseRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequests);
        readRequests();
    }
}
