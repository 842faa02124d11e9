/*
 * Replaces a view's headers with GridHeaderView instances. For tables it also installs one filter
 * object, owned by the view, on the viewport and on the corner button. The filter paints the
 * gradient on the part of the viewport outside the cells before the view paints, and it takes over
 * the corner button's painting.
 */
#include "GridStyle.h"

#include "GridHeaderView.h"
#include "GridPainters.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QTableView>
#include <QTreeView>

GridStyle::GridStyle(QTableView* view)
    : QObject(view)
    , m_view(view)
{}

void GridStyle::apply(QTableView* view)
{
    view->setHorizontalHeader(new GridHeaderView(Qt::Horizontal, view));
    view->setVerticalHeader(new GridHeaderView(Qt::Vertical, view));
    auto* style = new GridStyle(view);
    view->viewport()->installEventFilter(style);
    // The corner cell is a private button class; it is the view's only direct
    // QAbstractButton child.
    const auto buttons = view->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QAbstractButton* corner : buttons)
        corner->installEventFilter(style);
}

void GridStyle::apply(QTreeView* view)
{
    auto* header = new GridHeaderView(Qt::Horizontal, view);
    header->setStretchLastSection(true);
    view->setHeader(header);
}

bool GridStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    if (watched == m_view->viewport()) {
        QWidget* viewport = m_view->viewport();
        const QHeaderView* h = m_view->horizontalHeader();
        const QHeaderView* v = m_view->verticalHeader();
        // Header length minus the scroll offset gives the visible extent of the cells: columns
        // totalling 300 pixels, scrolled by 50, leave 250 pixels of cells.
        const QRect cells(0, 0, h->length() - h->offset(), v->length() - v->offset());
        QPainter painter(viewport);
        painter.setClipRegion(QRegion(viewport->rect()).subtracted(cells));
        paintGridBackground(painter, viewport->rect());
        // Returning false lets the viewport paint its cells afterwards over the area left out of
        // the clip.
        return false;
    }
    auto* corner = qobject_cast<QWidget*>(watched);
    if (corner) {
        QPainter painter(corner);
        paintGridIndicator(painter, corner->rect().adjusted(0, 1, 0, 0), true, false);
        // Returning true keeps the button from painting itself over the indicator cell.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
