#pragma once

#include <QHeaderView>

// A grid header in the program's look: the horizontal header paints the column
// captions on the gradient, the vertical one is the row indicator (light blue, an
// arrow at the current row) and shows no row numbers.
class GridHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setSelectionModel(QItemSelectionModel* selectionModel) override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
