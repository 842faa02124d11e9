/*
 * Holds the drawing routines behind the common grid look, built on paintGradient with the
 * GridColors constants. Headers, footers, the indicator header cell and the empty viewport share
 * the same white to light-blue gradient. The two images are painted in code at fixed pixel sizes
 * on each request.
 */
#include "GridPainters.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void paintHeaderFrame(QPainter& painter, const QRect& cell)
{
    paintGradient(painter, GridColors::GradientFrom, GridColors::GradientTo, false, cell,
                  GridColors::GradientSteps);
    painter.save();
    painter.setPen(colorFromBgr(GridColors::Line));
    // This line sits one pixel above the cell, so callers pass a cell that starts one pixel below
    // the area they own, as the header and corner painters do.
    painter.drawLine(cell.left(), cell.top() - 1, cell.right(), cell.top() - 1);
    painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    painter.restore();
}

} // namespace

void paintGridHeader(QPainter& painter, const QRect& cell, const QString& caption)
{
    paintHeaderFrame(painter, cell);
    const QRect textRect = cell.adjusted(5, 3, -2, 0);
    // A caption wider than the text area ends in an ellipsis instead of running into the next
    // section.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
}

void paintGridBackground(QPainter& painter, const QRect& area)
{
    paintGradient(painter, GridColors::GradientFrom, GridColors::GradientTo, false, area,
                  GridColors::GradientSteps);
}

void paintGridIndicator(QPainter& painter, const QRect& cell, bool headerCell, bool current)
{
    if (headerCell) {
        paintHeaderFrame(painter, cell);
        painter.drawPixmap(cell.topLeft(), gridHeaderIndicatorImage());
        return;
    }
    painter.fillRect(cell, colorFromBgr(GridColors::GradientTo));
    if (current) {
        const QPixmap arrow = gridCurrentRowImage();
        // Centres by the device-independent size, so a pixmap with a device pixel ratio above 1
        // still lands in the middle of the cell.
        const QSize size = arrow.deviceIndependentSize().toSize();
        QRect target(QPoint(), size);
        target.moveCenter(cell.center());
        painter.drawPixmap(target.topLeft(), arrow);
    }
}

void paintGridFooter(QPainter& painter, const QRect& area, const QString& text, Qt::Alignment alignment)
{
    paintGradient(painter, GridColors::GradientFrom, GridColors::GradientTo, false, area,
                  GridColors::GradientSteps);
    painter.drawText(area.adjusted(2, 2, -2, -2), static_cast<int>(alignment) | Qt::TextSingleLine, text);
}

QPixmap gridCurrentRowImage()
{
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // Half-pixel coordinates with antialiasing give a right-pointing triangle with smooth edges
    // inside the 9x9 image.
    arrow.moveTo(2, 0.5);
    arrow.lineTo(7.5, 4.5);
    arrow.lineTo(2, 8.5);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0x1F, 0x3A, 0x7A));
    return pixmap;
}

QPixmap gridHeaderIndicatorImage()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor line(0x4A, 0x6E, 0xA8);
    p.fillRect(QRect(2, 2, 8, 8), Qt::white);
    p.setPen(line);
    p.drawRect(QRect(2, 2, 8, 8));
    p.drawLine(2, 5, 10, 5);
    p.drawLine(5, 2, 5, 10);
    return pixmap;
}
