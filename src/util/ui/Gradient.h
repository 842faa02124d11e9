#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// Colours as the Windows program stored them: 0x00BBGGRR.
using BgrColor = quint32;
// The Windows value for "no colour".
constexpr BgrColor NoBgrColor = 0x1FFFFFFF;

// An invalid QColor for NoBgrColor.
QColor colorFromBgr(BgrColor bgr);

// Paints from -> to in `steps` bands across the rectangle's height (its width when
// horizontal). An invalid `to` fills the rectangle with `from`. Nothing is painted
// outside the rectangle.
void paintGradient(QPainter& painter, const QColor& from, const QColor& to, bool horizontal,
                   const QRect& rect, int steps);
void paintGradient(QPainter& painter, BgrColor from, BgrColor to, bool horizontal, const QRect& rect,
                   int steps);
