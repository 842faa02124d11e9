#pragma once

#include <QString>

// The form in which account passwords are kept in Users.passwd: a salted Argon2id
// hash in libsodium's self-describing text form, never the password itself.
//
// An empty stored value means that no password was ever set for the account (the
// administrator of a newly delivered database); it stands for the empty password.
class PasswordHash
{
public:
    // A fresh salted hash of the text exactly as given. A null QString when hashing
    // failed (out of memory); callers must then store nothing.
    static QString hash(const QString& plain);
    // True when plain is the password stored. A value that is neither empty nor a
    // hash matches nothing.
    static bool verify(const QString& stored, const QString& plain);
};
