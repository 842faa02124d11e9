#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

// The reversible scrambling of values kept in conf.ini. It only hides values from a
// casual look; it protects nothing. The text is scrambled as its GBK bytes, so values
// written by the earlier Windows program read back unchanged.

// Thrown by UnscrambleText when the seed (the first two digits after the reversal)
// is not hexadecimal. Callers usually fall back to a default value.
class ScrambleConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Returns a value in 0..bound-1. Lets tests script the seed and the filler digits.
using ScrambleRandom = std::function<quint32(quint32 bound)>;

QString scrambleText(const QString& plain, const QString& key);
QString scrambleText(const QString& plain, const QString& key, const ScrambleRandom& random);
QString scrambleBytes(const QByteArray& plain, const QByteArray& key, const ScrambleRandom& random);

// Empty text when a group is not hexadecimal or the bytes are not GBK text.
// Throws ScrambleConversionError when the seed cannot be read.
QString unscrambleText(const QString& scrambled, const QString& key);
QByteArray unscrambleBytes(const QString& scrambled, const QByteArray& key);

// Reverses by characters; a surrogate pair stays one character.
QString reverseText(const QString& text);
