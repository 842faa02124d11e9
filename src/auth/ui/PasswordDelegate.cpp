/*
 * Uses the default editor for a cell and, when that editor is a line edit, masks its echo; any
 * other editor is returned unchanged.
 */
#include "PasswordDelegate.h"

#include <QLineEdit>

QWidget* PasswordDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setEchoMode(QLineEdit::Password);
    return editor;
}
