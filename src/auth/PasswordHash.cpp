#include "PasswordHash.h"

#include <QByteArray>
#include <sodium.h>

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString PasswordHash::hash(const QString& plain)
{
    if (!sodiumReady())
        return {};
    const QByteArray password = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), static_cast<unsigned long long>(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString& stored, const QString& plain)
{
    if (stored.isEmpty())
        return plain.isEmpty();
    if (!sodiumReady())
        return false;
    const QByteArray encoded = stored.toLatin1();
    if (encoded.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray password = plain.toUtf8();
    return crypto_pwhash_str_verify(encoded.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size()))
           == 0;
}
