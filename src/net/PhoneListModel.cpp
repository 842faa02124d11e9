/*
 * Presents a flat list of rows as a read-only table. Columns 0, 1 and 2 show number, name and
 * state, and the headers given at construction both label the columns and set how many there are.
 * Rows change only through append, removeAt, clear and setState, and each of these wraps its
 * change in the begin/end or dataChanged signals that Qt views need to stay in step.
 */
#include "PhoneListModel.h"

PhoneListModel::PhoneListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
{}

bool PhoneListModel::containsNumber(const QString& number) const
{
    // The comparison is exact, so numbers that differ only in spaces or formatting count as
    // different.
    for (const Row& row : m_rows)
        if (row.number == number)
            return true;
    return false;
}

QStringList PhoneListModel::numbers() const
{
    QStringList list;
    for (const Row& row : m_rows)
        list.append(row.number);
    return list;
}

void PhoneListModel::append(const Row& row)
{
    // The new row's index equals the current count, so begin and end are both the future last row.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

void PhoneListModel::removeAt(int row)
{
    // An out-of-range index is ignored rather than signalled.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void PhoneListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void PhoneListModel::setState(int row, const QString& state)
{
    // An out-of-range row or an unchanged state emits nothing, so views are not repainted for no
    // change.
    if (row < 0 || row >= m_rows.size() || m_rows[row].state == state)
        return;
    m_rows[row].state = state;
    // Only the state cell is reported changed, because number and name are never edited in place.
    const QModelIndex changed = index(row, 2);
    Q_EMIT dataChanged(changed, changed);
}

int PhoneListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PhoneListModel::columnCount(const QModelIndex& parent) const
{
    // The column count follows the header list, so any column past 2 exists but data() leaves it
    // empty.
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant PhoneListModel::data(const QModelIndex& index, int role) const
{
    // Only display text is served; every other role and any row past the end yields an invalid
    // QVariant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return row.number;
    case 1:
        return row.name;
    case 2:
        return row.state;
    default:
        return {};
    }
}

QVariant PhoneListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= m_headers.size())
        return {};
    return m_headers.at(section);
}
