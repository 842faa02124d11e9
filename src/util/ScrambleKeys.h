#pragma once

#include <QString>
#include <optional>

// The two keys the program scrambles stored values with. Values already stored
// in conf.ini by earlier installations only read back with exactly these keys,
// so they are fixed program constants rather than settings.
namespace ScrambleKeys {

// Key for the product/registration values kept in conf.ini (six characters).
inline QString product()
{
    return QStringLiteral("VmPrd7");
}

// Key for the remembered login password kept in conf.ini (nine characters).
inline QString login()
{
    return QStringLiteral("VmLogin42");
}

// "product" or "login" (as administrators name them on the command line).
inline std::optional<QString> named(const QString& name)
{
    if (name == QLatin1String("product"))
        return product();
    if (name == QLatin1String("login"))
        return login();
    return std::nullopt;
}

} // namespace ScrambleKeys
