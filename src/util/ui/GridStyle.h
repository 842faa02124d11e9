#pragma once

#include <QObject>

class QTableView;
class QTreeView;

// Gives a list view the program's grid look. Call apply() right after creating the
// view, before configuring its headers: it replaces them.
class GridStyle : public QObject
{
    Q_OBJECT

public:
    // Header gradient, row indicator with the current-row arrow, the indicator's header
    // cell, and the gradient behind the part of the viewport that has no cells.
    static void apply(QTableView* view);
    // Header gradient only (tree lists have no indicator column).
    static void apply(QTreeView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit GridStyle(QTableView* view);

    QTableView* m_view;
};
