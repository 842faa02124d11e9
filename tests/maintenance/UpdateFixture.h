#pragma once

#include "TestHome.h"
#include "UpdateTestServer.h"
#include "maintenance/UpdateController.h"

#include <QByteArray>
#include <QString>

// A portable install in a fresh program home (an "executable" of known bytes in a
// writable folder) and an update server on loopback that publishes a newer one, signed
// with a key of the test's own.
struct UpdateFixture
{
    UpdateFixture();

    // The running version is "1.0.0"; the server publishes "2.0.0" unless told.
    UpdateController::Settings settings() const;
    // Publishes version.txt, the executable and its signature.
    void publish(const QByteArray& executable, const QString& version = QStringLiteral("2.0.0"));
    QByteArray signatureOf(const QByteArray& content) const;
    QByteArray installed() const;
    // The running executable, the download and the kept previous executable are as
    // before an update: no update trace left.
    bool installationUnchanged() const;

    TestHome home;
    UpdateTestServer server;
    QString executablePath;
    QByteArray publicKey;
    QByteArray secretKey;
    int transferTimeoutMs = 10000;

    static QByteArray oldExecutable()
    {
        return QByteArrayLiteral("\x7f"
                                 "ELF old build");
    }
    static QByteArray newExecutable();
};
