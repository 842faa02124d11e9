#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small HTTP/1.1 server on loopback that publishes update files below "/update/",
// and can misbehave the ways a real server does: drop the connection half-way or fall
// silent after part of a file.
class UpdateTestServer : public QObject
{
    Q_OBJECT

public:
    enum class Delivery {
        Whole,
        // Announces the whole length, sends half, closes the connection.
        Vanish,
        // Announces the whole length, sends half, then says nothing more.
        Stall,
    };

    UpdateTestServer();
    ~UpdateTestServer() override;

    // The update address, ending with "/".
    QUrl address() const;
    void publish(const QString& name, const QByteArray& body, Delivery delivery = Delivery::Whole);
    void withdraw(const QString& name);
    int requestCount(const QString& name) const { return m_requests.value(name); }

private:
    struct File
    {
        QByteArray body;
        Delivery delivery = Delivery::Whole;
    };

    void accept();
    void answer(QTcpSocket* socket, const QByteArray& request);

    QTcpServer m_server;
    QHash<QString, File> m_files;
    QHash<QString, int> m_requests;
    QList<QPointer<QTcpSocket>> m_silent;
};
