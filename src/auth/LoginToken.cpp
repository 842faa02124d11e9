/*
 * Makes remembered-login tokens and their hashes with libsodium; both functions return a null
 * QString when the library cannot initialise.
 */
#include "LoginToken.h"

#include <QByteArray>
#include <sodium.h>

namespace LoginToken {

QString generate()
{
    if (sodium_init() < 0)
        return {};
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    // The 32 random bytes become 64 lowercase hex digits.
    return QString::fromLatin1(bytes.toHex());
}

QString hashOf(const QString& token)
{
    if (token.isEmpty() || sodium_init() < 0)
        return {};
    const QByteArray text = token.toUtf8();
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    // An unkeyed generic hash of the UTF-8 text, crypto_generichash_BYTES long.
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), static_cast<size_t>(digest.size()),
                       reinterpret_cast<const unsigned char*>(text.constData()),
                       static_cast<unsigned long long>(text.size()), nullptr, 0);
    return QString::fromLatin1(digest.toHex());
}

} // namespace LoginToken
