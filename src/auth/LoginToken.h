#pragma once

#include <QString>

// The secret of a remembered login: 32 random bytes from the system's generator, kept
// (scrambled) in conf.ini, while the database keeps only its hash. Reading the database
// or an old backup of it therefore gives nobody a way to log in; a conf.ini copied
// before the token was revoked is worthless afterwards.
namespace LoginToken {

// A fresh token, 64 hexadecimal digits.
QString generate();
// The hash kept in login_tokens.token_hash (BLAKE2b-256, 64 hexadecimal digits). The
// token is random and long, so a fast hash loses nothing; a null QString for an empty
// token, which matches nothing.
QString hashOf(const QString& token);

} // namespace LoginToken
