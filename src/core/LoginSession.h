#pragma once

#include <QString>

// The logged-in user. Id 0 is the built-in administrator "admin", the only account
// without restrictions.
struct LoginSession
{
    QString userName;
    int userId = -1;

    bool isLoggedIn() const { return userId >= 0; }
    bool isAdministrator() const { return userId == 0; }

    // The one session of the running program.
    static LoginSession& current();
};
