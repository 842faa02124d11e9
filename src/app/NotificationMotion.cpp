/*
 * Moves the pop-up's top edge one step per tick, up to its resting row or down below the work
 * area; one counter sizes the steps both ways.
 */
#include "NotificationMotion.h"

#include <algorithm>

NotificationMotion::NotificationMotion(const QRect& workArea, const QSize& windowSize)
    : m_workArea(workArea)
    , m_size(windowSize)
    , m_left(workArea.x() + workArea.width() - windowSize.width())
    , m_top(workAreaBottom() - 1)
{}

bool NotificationMotion::slideInTick()
{
    ++m_counter;
    const int restingTop = workAreaBottom() - m_size.height();
    if (m_top + m_size.height() <= workAreaBottom())
        return false;
    // Step sizes: ticks 1 to 3 move one pixel, 4 to 7 two, and from tick 8 three; the last step is
    // clamped so it lands exactly on the resting row.
    m_top = std::max(m_top - stepFor(m_counter), restingTop);
    return true;
}

bool NotificationMotion::slideOutTick()
{
    if (m_counter > 0)
        --m_counter;
    m_top += stepFor(m_counter);
    return m_top < workAreaBottom();
}
