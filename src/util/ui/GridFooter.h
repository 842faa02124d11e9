#pragma once

#include <QWidget>

// The footer strip under a grid (totals, counts) in the grid look.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
