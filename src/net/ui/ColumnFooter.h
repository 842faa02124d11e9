#pragma once

#include <QMap>
#include <QWidget>

class QTableView;

// The footer strip under a list whose totals stand under their own columns, in the
// grid look; it follows the columns as they are resized or scrolled.
class ColumnFooter : public QWidget
{
    Q_OBJECT

public:
    explicit ColumnFooter(QTableView* view, QWidget* parent = nullptr);

    QString text(int column) const { return m_texts.value(column); }
    void setText(int column, const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_view;
    QMap<int, QString> m_texts;
};
