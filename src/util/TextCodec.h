#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Conversions to and from GBK, the code page of the program's stored data, done by
// glibc's iconv so that they agree byte for byte with what Windows wrote.
namespace TextCodec {

// Characters GBK cannot hold become "?", as the Windows conversion does.
QByteArray toGbk(const QString& text);
// Empty when the bytes are not valid GBK.
std::optional<QString> fromGbk(const QByteArray& bytes);
// Whether GBK holds every character of the text, so that toGbk loses nothing.
bool isGbkText(const QString& text);

} // namespace TextCodec
