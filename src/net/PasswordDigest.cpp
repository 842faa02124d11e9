/*
 * Hashes the trimmed password, encoded as GBK, with MD5 and returns the lowercase hex digest, so "
 * abc " and "abc" give the same 32 characters.
 */
#include "PasswordDigest.h"

#include "util/TextCodec.h"

#include <QCryptographicHash>

namespace PasswordDigest {

QString of(const QString& password)
{
    const QByteArray bytes = TextCodec::toGbk(password.trimmed());
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace PasswordDigest
