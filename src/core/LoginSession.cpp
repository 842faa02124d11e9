/*
 * Returns one function-local static session, created on the first call.
 */
#include "LoginSession.h"

LoginSession& LoginSession::current()
{
    static LoginSession session;
    return session;
}
