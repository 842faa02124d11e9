#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures (libsodium) of the executables the update server
// publishes. Keys travel as base64 text: the public key in conf.ini, the secret key in
// the publisher's key file. A signature file holds the 64 raw signature bytes.
class UpdateSignature
{
public:
    struct KeyPair
    {
        QByteArray publicKey; // base64
        QByteArray secretKey; // base64
    };

    static KeyPair generateKeyPair();
    // The signature of the file's bytes; empty (with the reason) when the file cannot be
    // read or the key is not a secret key.
    static QByteArray signFile(const QString& filePath, const QByteArray& secretKeyBase64,
                               QString* error = nullptr);
    // Whether signature is a valid signature of the file's bytes by the key. A missing
    // file, a malformed key or a signature of the wrong length never verifies.
    static bool verifyFile(const QString& filePath, const QByteArray& signature,
                           const QByteArray& publicKeyBase64);
    static bool isPublicKey(const QByteArray& base64);
};
