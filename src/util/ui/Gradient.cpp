/*
 * Turns stored BGR values into QColor and fills rectangles with a stepped gradient of solid bands.
 * Band edges and colours are rounded half-to-even, so repeated calls land on the same pixels.
 */
#include "Gradient.h"

#include <QPainter>
#include <cmath>

namespace {

// Half-way values go to the even neighbour, as the Windows program rounded, so the
// bands fall on the same pixels.
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

QColor colorFromBgr(BgrColor bgr)
{
    if (bgr == NoBgrColor)
        return QColor();
    // The lowest byte is red: 0xFFDDC4 gives red 0xC4, green 0xDD and blue 0xFF.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

void paintGradient(QPainter& painter, const QColor& from, const QColor& to, bool horizontal,
                   const QRect& rect, int steps)
{
    if (rect.isEmpty())
        return;
    if (!to.isValid()) {
        painter.fillRect(rect, from);
        return;
    }
    if (steps < 1)
        steps = 1;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const double bandSize = static_cast<double>(horizontal ? rect.width() : rect.height()) / steps;
    // Each band is one pixel longer than its rounded size, so rounding never leaves a gap. The
    // next band paints over the overlap, and the clip trims the last one. A height of 100 in 64
    // steps puts band starts 1.5625 apart, and each band is 3 pixels long.
    const int bandLength = roundEven(bandSize) + 1;
    // Band i goes i/steps of the way, so the last band stops one step short of to: red from 255 to
    // 196 in 64 steps ends at 197.
    const auto channel = [steps](int a, int b, int i) { return a + roundEven(double(i) * (b - a) / steps); };
    for (int i = 0; i < steps; ++i) {
        const int start = roundEven(i * bandSize);
        const QColor c(channel(from.red(), to.red(), i), channel(from.green(), to.green(), i),
                       channel(from.blue(), to.blue(), i));
        const QRect band = horizontal ? QRect(rect.left() + start, rect.top(), bandLength, rect.height())
                                      : QRect(rect.left(), rect.top() + start, rect.width(), bandLength);
        painter.fillRect(band, c);
    }
    painter.restore();
}

void paintGradient(QPainter& painter, BgrColor from, BgrColor to, bool horizontal, const QRect& rect,
                   int steps)
{
    paintGradient(painter, colorFromBgr(from), colorFromBgr(to), horizontal, rect, steps);
}
