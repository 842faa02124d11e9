#pragma once

#include <QAbstractTableModel>
#include <QList>

// A table model over a list that keeps at most 501 rows: before a row is added to a
// list of more than 500, the oldest goes. The monitor's lists all work this way.
template <typename Row>
class CappedTableModel : public QAbstractTableModel
{
public:
    static constexpr int RowsKeptBeforeAdd = 500;

    using QAbstractTableModel::QAbstractTableModel;

    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    void appendCapped(const Row& row)
    {
        if (m_rows.size() > RowsKeptBeforeAdd) {
            beginRemoveRows({}, 0, 0);
            m_rows.removeFirst();
            endRemoveRows();
        }
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
        m_rows.append(row);
        endInsertRows();
    }

    QList<Row> m_rows;
};
