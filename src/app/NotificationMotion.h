#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a notification pop-up stands at each tick of its slide into and out of the
// bottom right corner of the work area. The step grows with every tick on the way in
// and shrinks again on the way out, so the window speeds up as it enters and slows
// down as it leaves.
class NotificationMotion
{
public:
    // The window starts with its top on the work area's last pixel row, flush with its
    // right edge, so only its first row could show.
    NotificationMotion(const QRect& workArea, const QSize& windowSize);

    QPoint position() const { return {m_left, m_top}; }
    QRect geometry() const { return {position(), m_size}; }

    // One tick of the slide in. False once the window rests with its bottom edge on
    // the work area's bottom edge: that tick moved nothing and the hold begins.
    bool slideInTick();
    // One tick of the slide out. False once the window lies entirely below the work
    // area; the window is then closed.
    bool slideOutTick();

    static int stepFor(int counter) { return counter * 3 / 11 + 1; }

private:
    int workAreaBottom() const { return m_workArea.y() + m_workArea.height(); }

    QRect m_workArea;
    QSize m_size;
    int m_left;
    int m_top;
    int m_counter = 0;
};
