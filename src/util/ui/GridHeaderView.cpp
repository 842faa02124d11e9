/*
 * Paints both grid headers with the shared grid painters instead of the style. Horizontal sections
 * get the gradient caption and Qt's sort arrow, and vertical sections get only the indicator cell.
 * The current row is read from the selection model at paint time, so setSelectionModel hooks row
 * changes to a repaint.
 */
#include "GridHeaderView.h"

#include "GridPainters.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
constexpr int IndicatorWidth = 16;
constexpr int SortArrowSpace = 14;
} // namespace

GridHeaderView::GridHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    if (orientation == Qt::Horizontal)
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void GridHeaderView::setSelectionModel(QItemSelectionModel* selectionModel)
{
    // Drops the connection to the previous model, so a row change there no longer repaints this
    // header.
    if (QItemSelectionModel* old = this->selectionModel())
        disconnect(old, nullptr, this, nullptr);
    QHeaderView::setSelectionModel(selectionModel);
    if (selectionModel && orientation() == Qt::Vertical) {
        // The whole viewport repaints because the sections of both the old and the new current row
        // must change.
        connect(selectionModel, &QItemSelectionModel::currentRowChanged, this,
                [this] { viewport()->update(); });
    }
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    if (orientation() == Qt::Vertical) {
        const bool current = selectionModel() && selectionModel()->currentIndex().row() == logicalIndex;
        paintGridIndicator(*painter, rect, false, current);
        painter->restore();
        return;
    }
    const QString caption =
            model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                    : QString();
    // Qt's section has no frame above it, so the line "above the cell" goes on its first row.
    const QRect cell = rect.adjusted(0, 1, 0, 0);
    painter->setPen(palette().color(QPalette::ButtonText));
    paintGridHeader(*painter, cell, caption);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = QRect(cell.right() - SortArrowSpace, cell.top(), SortArrowSpace, cell.height());
        // Ascending order is drawn with the SortDown arrow, and descending order with SortUp.
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                          : QStyleOptionHeader::SortUp;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, painter, this);
    }
    painter->restore();
}

QSize GridHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QSize base = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (orientation() == Qt::Vertical)
        return {IndicatorWidth, base.height()};
    const QString caption =
            model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                    : QString();
    // The width is the caption plus the 5-pixel left inset, 8 more pixels and room for the sort
    // arrow, so a 60-pixel caption gives 87. The height is at least the line height plus the
    // 3-pixel top inset and 5 more pixels.
    return {fontMetrics().horizontalAdvance(caption) + 5 + 8 + SortArrowSpace,
            qMax(base.height(), fontMetrics().height() + 3 + 5)};
}
