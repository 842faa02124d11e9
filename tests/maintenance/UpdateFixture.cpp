/*
 * Builds a throwaway portable installation for update tests. The constructor writes an executable
 * of known old bytes into a writable bin folder of a temporary home and makes a fresh signing key
 * pair. publish puts version.txt, a new executable and its detached signature on the loopback test
 * server. settings points the update controller at that home, executable, server and public key,
 * with a running version of 1.0.0. installed and installationUnchanged read the disk back
 * afterwards, so a test can tell whether an update was applied or left no trace.
 */
#include "UpdateFixture.h"

#include "maintenance/UpdateDownload.h"
#include "maintenance/UpdateInstall.h"
#include "maintenance/UpdateSignature.h"

#include <QDir>
#include <QFile>

UpdateFixture::UpdateFixture()
{
    // The bin folder must exist first, because QFile cannot create a file inside a missing folder.
    QDir(home.path()).mkpath(QStringLiteral("bin"));
    executablePath = home.filePath(QStringLiteral("bin/velmora-sms"));
    QFile file(executablePath);
    file.open(QIODevice::WriteOnly);
    file.write(oldExecutable());
    file.close();
    // Owner read, write and execute only, like an executable that the user running the program
    // owns and may replace.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A new pair for each fixture: settings hands out the public half, and signatureOf signs with
    // the secret half.
    const UpdateSignature::KeyPair pair = UpdateSignature::generateKeyPair();
    publicKey = pair.publicKey;
    secretKey = pair.secretKey;
}

QByteArray UpdateFixture::newExecutable()
{
    // Large enough to arrive in several pieces.
    QByteArray content("\x7f"
                       "ELF new build\n");
    // Appends the numbers 0 to 19999, each followed by a space. That is 108890 bytes, plus the
    // 14-byte start, for 108904 bytes in all.
    for (int i = 0; i < 20000; ++i)
        content += QByteArray::number(i) + ' ';
    return content;
}

UpdateController::Settings UpdateFixture::settings() const
{
    UpdateController::Settings s;
    s.homePath = home.path();
    s.executablePath = executablePath;
    s.updateAddress = server.address();
    s.runningVersion = QStringLiteral("1.0.0");
    s.publicKey = publicKey;
    s.transferTimeoutMs = transferTimeoutMs;
    return s;
}

QByteArray UpdateFixture::signatureOf(const QByteArray& content) const
{
    // Signing works on a file, so the content goes to a scratch file in the home, which is removed
    // once it is signed.
    const QString path = home.filePath(QStringLiteral("to-sign"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    const QByteArray signature = UpdateSignature::signFile(path, secretKey);
    QFile::remove(path);
    return signature;
}

void UpdateFixture::publish(const QByteArray& executable, const QString& version)
{
    // The version, then CRLF, then a second line holding 0, ending in CRLF.
    server.publish(QStringLiteral("version.txt"), version.toUtf8() + "\r\n0\r\n");
    server.publish(QStringLiteral("VelmoraCrm.rar"), executable);
    server.publish(QStringLiteral("VelmoraCrm.rar.sig"), signatureOf(executable));
}

QByteArray UpdateFixture::installed() const
{
    QFile file(executablePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool UpdateFixture::installationUnchanged() const
{
    // Three checks: the old bytes are still in place, there is no kept previous executable beside
    // them, and there is no leftover download in the home.
    return installed() == oldExecutable() && !QFile::exists(UpdateInstall::previousPath(executablePath))
           && !QFile::exists(UpdateDownload::downloadPath(home.path()));
}
