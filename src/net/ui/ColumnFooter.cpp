/*
 * Paints texts under chosen columns of a QTableView, in the grid footer look. Each text's cell is
 * taken from the view's horizontal header on every paint, so it follows column width, order,
 * hiding and horizontal scrolling. The constructor connects the header and scroll-bar signals that
 * change that geometry to a repaint.
 */
#include "ColumnFooter.h"

#include "util/ui/GridPainters.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

ColumnFooter::ColumnFooter(QTableView* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Geometry is not cached. A repaint is enough because paintEvent reads the header afresh.
    const auto repaint = [this] { update(); };
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void ColumnFooter::setText(int column, const QString& text)
{
    // value() gives an empty string for a column never set, so setting "" on such a column does
    // nothing.
    if (m_texts.value(column) == text)
        return;
    m_texts.insert(column, text);
    update();
}

QSize ColumnFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void ColumnFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    paintGridFooter(painter, rect(), QString());
    const QHeaderView* header = m_view->horizontalHeader();
    // Where the list's columns begin, in this strip's coordinates.
    const int left = mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint(0, 0))).x();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (header->isSectionHidden(it.key()))
            continue;
        // sectionViewportPosition already includes horizontal scrolling and moved sections, so the
        // cell lines up with the visible column.
        const QRect cell(left + header->sectionViewportPosition(it.key()), 0, header->sectionSize(it.key()),
                         height());
        painter.drawText(cell.adjusted(2, 2, -4, -2), Qt::AlignRight | Qt::AlignVCenter, it.value());
    }
}
