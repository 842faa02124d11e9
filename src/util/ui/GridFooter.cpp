/*
 * A fixed-height strip that paints its text through paintGridFooter and repaints after each
 * change. Setting the same text again does nothing.
 */
#include "GridFooter.h"

#include "GridPainters.h"

#include <QPainter>

GridFooter::GridFooter(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridFooter::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void GridFooter::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize GridFooter::sizeHint() const
{
    // Adds 8 pixels of padding to both the text width and the line height.
    return {fontMetrics().horizontalAdvance(m_text) + 8, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    paintGridFooter(painter, rect(), m_text, m_alignment);
}
