/*
 * Returns true on every sixth creation since the last reset.
 */
#include "AboutBoxCounter.h"

bool AboutBoxCounter::countCreation()
{
    ++m_count;
    if (m_count > 5) {
        m_count = 0;
        return true;
    }
    return false;
}
