#pragma once

#include "Gradient.h"

#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// The look every list of the program shares: a white to light-blue header gradient
// with sky-blue lines, a light-blue row indicator, and the same gradient behind the
// empty part of a grid and under its footer.
namespace GridColors {
constexpr BgrColor GradientFrom = 0xFFFFFF; // white
constexpr BgrColor GradientTo = 0xFFDDC4;   // light blue
constexpr BgrColor Line = 0xF0CAA6;         // sky blue
constexpr int GradientSteps = 64;
} // namespace GridColors

// Gradient, a line one pixel above the cell, lines on its right and bottom edges, then
// the caption at 5 pixels from the left and 3 from the top.
void paintGridHeader(QPainter& painter, const QRect& cell, const QString& caption);
void paintGridBackground(QPainter& painter, const QRect& area);
// The indicator column: its header cell (headerCell) gets the header look with the
// indicator image at its origin; a row cell is plain light blue, with the current-row
// arrow centred when current.
void paintGridIndicator(QPainter& painter, const QRect& cell, bool headerCell, bool current);
// Gradient, then the text inside the rectangle shrunk by 2 pixels on each side.
void paintGridFooter(QPainter& painter, const QRect& area, const QString& text,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

QPixmap gridCurrentRowImage();
QPixmap gridHeaderIndicatorImage();
