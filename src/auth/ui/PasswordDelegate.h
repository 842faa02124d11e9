#pragma once

#include <QStyledItemDelegate>

// Edits a password cell with a masked line edit that starts empty.
class PasswordDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};
