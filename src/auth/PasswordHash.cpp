/*
 * Wraps libsodium's Argon2 password hashing: hash() produces the self-describing string at the
 * cost chosen by setCost(), and verify() checks such a string or, for older values, compares plain
 * text.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <atomic>
#include <sodium.h>

namespace {

bool sodiumReady()
{
    // sodium_init() runs once, on the first call; the function-local static makes that
    // initialisation thread-safe.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Atomic, so that setCost() and a concurrent hash() need no lock.
std::atomic<PasswordHash::Cost> s_cost{PasswordHash::Cost::Interactive};

} // namespace

void PasswordHash::setCost(Cost cost)
{
    s_cost = cost;
}

PasswordHash::Cost PasswordHash::cost()
{
    return s_cost;
}

QString PasswordHash::hash(const QString& plain)
{
    if (!sodiumReady())
        return {};
    const bool minimum = s_cost == Cost::Minimum;
    const QByteArray password = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), static_cast<unsigned long long>(password.size()),
                          minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool PasswordHash::verify(const QString& stored, const QString& plain)
{
    if (!isHash(stored))
        return stored == plain;
    if (!sodiumReady())
        return false;
    const QByteArray encoded = stored.toLatin1();
    // The encoded string plus its terminating NUL must fit in crypto_pwhash_STRBYTES, the size
    // crypto_pwhash_str_verify reads.
    if (encoded.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray password = plain.toUtf8();
    return crypto_pwhash_str_verify(encoded.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size()))
           == 0;
}
