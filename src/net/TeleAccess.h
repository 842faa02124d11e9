#pragma once

#include "TeleService.h"

#include <QString>
#include <memory>

// What every tele-service request needs first: a complete gateway 2 account in the
// program's settings, and the program-wide TeleService interface.
namespace TeleAccess {

// The value of a task id that names no task.
inline QString noTask()
{
    return QStringLiteral("-999");
}

bool accountComplete();
QString missingAccountText();

// The account of the program's settings, taken once on the calling thread so that a
// request running elsewhere does not read settings a window may be changing.
struct Credentials
{
    std::shared_ptr<TeleService> service; // nullptr when the program has no interface
    QString account;
    QString digest;
    QString callBackPrefix;
};
Credentials credentials();

} // namespace TeleAccess
