#pragma once

#include <QString>

// The form in which account passwords are kept in Users.passwd: a salted Argon2id
// hash in libsodium's self-describing text form, never the password itself.
//
// An empty stored value means that no password was ever set for the account (the
// administrator of a newly delivered database); it stands for the empty password. A
// database brought over from an earlier installation may still hold passwords in
// plain text; such a value is compared as the text it is, and the login replaces it
// with its hash.
class PasswordHash
{
public:
    // How much work one hash costs. The program always uses Interactive (about a tenth
    // of a second and 64 MB); tests that store many passwords choose Minimum, which
    // only saves time: a stored hash names its own cost, so verify() reads either.
    enum class Cost { Interactive, Minimum };
    static void setCost(Cost cost);
    static Cost cost();

    // A fresh salted hash of the text exactly as given. A null QString when hashing
    // failed (out of memory); callers must then store nothing.
    static QString hash(const QString& plain);
    // Whether a stored value is in the hash form (rather than empty or plain text).
    static bool isHash(const QString& stored);
    // True when plain is the password stored: the hash verified, a plain stored value
    // equal to it exactly, or both empty.
    static bool verify(const QString& stored, const QString& plain);
};
