/*
 * Serves published byte arrays over plain HTTP on a loopback port. Each accepted socket gathers
 * bytes until a blank line ends the headers. answer then takes the path from the request line,
 * counts the request and replies with either a 404 or a 200. The 200 announces the full
 * Content-Length and then sends the whole body, half of it followed by a close, or half of it
 * followed by silence. Stalled sockets are kept in m_silent so the destructor can abort them. All
 * other sockets are closed after the reply and delete themselves once disconnected.
 */
#include "UpdateTestServer.h"

#include <QTcpSocket>

namespace {

const QByteArray endOfHeaders = QByteArrayLiteral("\r\n\r\n");
const QString prefix = QStringLiteral("/update/");

} // namespace

UpdateTestServer::UpdateTestServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &UpdateTestServer::accept);
    // With no port given, the system picks a free one; address reads it back through serverPort.
    m_server.listen(QHostAddress::LocalHost);
}

UpdateTestServer::~UpdateTestServer()
{
    // Stalled sockets never close by themselves, so they are aborted here. QPointer skips any
    // socket already deleted after its client disconnected.
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_silent)) {
        if (socket)
            socket->abort();
    }
}

QUrl UpdateTestServer::address() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(prefix));
}

void UpdateTestServer::publish(const QString& name, const QByteArray& body, Delivery delivery)
{
    m_files.insert(name, File{body, delivery});
}

void UpdateTestServer::withdraw(const QString& name)
{
    m_files.remove(name);
}

void UpdateTestServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Parenting each socket to the server ties the lifetime of sockets that never disconnect
        // to the server.
        socket->setParent(this);
        // One buffer per socket, shared with its lambda, so pieces from several readyRead signals
        // add up to one request.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->contains(endOfHeaders)) {
                answer(socket, *buffer);
                // Everything received is dropped after the answer, including any bytes after the
                // blank line.
                buffer->clear();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void UpdateTestServer::answer(QTcpSocket* socket, const QByteArray& request)
{
    // For "GET /update/version.txt HTTP/1.1", the second space-separated part is
    // "/update/version.txt", and removing the prefix leaves "version.txt". A path outside the
    // prefix gives an empty name.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    const QString name = path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
    // The count is raised before the lookup, so requestCount also counts requests that were
    // answered with 404.
    m_requests[name] += 1;
    const auto found = m_files.constFind(name);
    if (found == m_files.cend()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const File& file = *found;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n");
    // The full length is announced even when only half is sent. For an 11-byte body, Vanish and
    // Stall send 5 bytes, because the size is halved with integer division.
    socket->write("Content-Length: " + QByteArray::number(file.body.size()) + endOfHeaders);
    switch (file.delivery) {
    case Delivery::Whole:
        socket->write(file.body);
        socket->disconnectFromHost();
        return;
    case Delivery::Vanish:
        socket->write(file.body.left(file.body.size() / 2));
        socket->disconnectFromHost();
        return;
    case Delivery::Stall:
        socket->write(file.body.left(file.body.size() / 2));
        // There is no disconnect here: the client is left waiting on an open connection until its
        // own timeout.
        m_silent.append(socket);
        return;
    }
}
