/*
 * Signs and verifies whole files with libsodium detached signatures. Each entry point first makes
 * sure the library was initialised, decodes the base64 key strictly at its exact expected size,
 * and maps the file through MappedFile so the signed bytes come straight from it. The raw secret
 * key bytes held in local buffers are wiped before returning.
 */
#include "UpdateSignature.h"

#include <QFile>
#include <sodium.h>

namespace {

bool sodiumReady()
{
    // The function-local static runs sodium_init once and thread-safely. A failed init is
    // remembered, so every later call fails too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray decodedKey(const QByteArray& base64, qsizetype length)
{
    // Any decoding error or a size other than length returns an empty array, which callers treat
    // as no key. A valid secret key string therefore never passes as a public key.
    const auto decoded =
            QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != length)
        return {};
    return decoded.decoded;
}

// The executable is mapped, not read: it is verified in one piece without a second copy
// of it in memory.
class MappedFile
{
public:
    explicit MappedFile(const QString& path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        // An empty file cannot be mapped, so it counts as readable with no mapping. data() then
        // points at m_empty, giving libsodium a valid pointer with size zero.
        m_ok = true;
        if (m_file.size() > 0)
            m_data = m_file.map(0, m_file.size());
        m_ok = m_file.size() == 0 || m_data;
    }
    bool ok() const { return m_ok; }
    const unsigned char* data() const { return m_data ? m_data : &m_empty; }
    unsigned long long size() const { return static_cast<unsigned long long>(m_file.size()); }
    QString errorString() const { return m_file.errorString(); }

private:
    QFile m_file;
    uchar* m_data = nullptr;
    unsigned char m_empty = 0;
    bool m_ok = false;
};

} // namespace

UpdateSignature::KeyPair UpdateSignature::generateKeyPair()
{
    if (!sodiumReady())
        return {};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    KeyPair pair{QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64(),
                 QByteArray(reinterpret_cast<const char*>(secretKey), sizeof secretKey).toBase64()};
    // Only the raw stack copy is wiped; the returned base64 still holds the key for the caller.
    sodium_memzero(secretKey, sizeof secretKey);
    return pair;
}

QByteArray UpdateSignature::signFile(const QString& filePath, const QByteArray& secretKeyBase64,
                                     QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (!sodiumReady())
        return fail(QStringLiteral("libsodium 无法初始化"));
    QByteArray secretKey = decodedKey(secretKeyBase64, crypto_sign_SECRETKEYBYTES);
    if (secretKey.isEmpty())
        return fail(QStringLiteral("密钥文件不是有效的签名私钥"));
    const MappedFile file(filePath);
    if (!file.ok()) {
        sodium_memzero(secretKey.data(), static_cast<size_t>(secretKey.size()));
        return fail(QStringLiteral("无法读取文件：%1（%2）").arg(filePath, file.errorString()));
    }
    // Exactly crypto_sign_BYTES long, the only length verifyFile accepts.
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, file.data(),
                         file.size(), reinterpret_cast<const unsigned char*>(secretKey.constData()));
    sodium_memzero(secretKey.data(), static_cast<size_t>(secretKey.size()));
    return signature;
}

bool UpdateSignature::verifyFile(const QString& filePath, const QByteArray& signature,
                                 const QByteArray& publicKeyBase64)
{
    // A signature of any other length is rejected before the key is decoded or the file opened.
    if (!sodiumReady() || signature.size() != crypto_sign_BYTES)
        return false;
    const QByteArray publicKey = decodedKey(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    if (publicKey.isEmpty())
        return false;
    const MappedFile file(filePath);
    if (!file.ok())
        return false;
    // libsodium returns 0 only for a valid signature.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       file.data(), file.size(),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData()))
           == 0;
}

// Only the encoding and the decoded size are checked, not the key's content.
bool UpdateSignature::isPublicKey(const QByteArray& base64)
{
    return !decodedKey(base64, crypto_sign_PUBLICKEYBYTES).isEmpty();
}
