#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// Keeps one running copy of the program per user and program home. The first copy
// holds a lock file in the home and listens on a local socket; a later copy finds the
// lock taken, asks the first one through the socket to come forward and gives up.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& homePath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the running copy. Otherwise the running copy has been
    // asked to come forward (when it could be reached) and this process should end.
    bool acquire();
    // Takes the lock as acquire() does, but neither listens nor asks the running copy to
    // come forward: for a tool that must have the program home to itself while it works.
    // False when a running copy holds the lock.
    bool hold();

    // The local socket name: "VelmoraSmsByTobrin", the user and the program home.
    static QString serverName(const QString& homePath);

Q_SIGNALS:
    // Another start asked this copy to bring its main or login window forward.
    void raiseRequested();

private:
    QString lockFilePath() const;
    bool signalRunningCopy() const;
    void acceptConnections();

    QString m_homePath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
