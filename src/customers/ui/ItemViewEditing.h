#pragma once

#include <QAbstractItemView>

// Hands the text of a cell editor that is still open to the model, as leaving the cell
// would, so that a button pressed meanwhile sees what the user typed.
inline void commitOpenEditor(QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    view->setCurrentIndex(QModelIndex());
    view->setCurrentIndex(current);
}
