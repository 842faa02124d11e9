/*
 * A flat table over a list of rows, in which each editing method wraps its change in the model's
 * begin and end calls so attached views update. The column count comes from the header list, while
 * data() only serves columns 0 to 2.
 */
#include "TeleNumberListModel.h"

TeleNumberListModel::TeleNumberListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
{}

bool TeleNumberListModel::containsNumber(const QString& number) const
{
    for (const Row& row : m_rows)
        if (row.number == number)
            return true;
    return false;
}

QStringList TeleNumberListModel::numbers() const
{
    QStringList list;
    for (const Row& row : m_rows)
        list.append(row.number);
    return list;
}

void TeleNumberListModel::append(const Row& row)
{
    // Inserting at the current size appends: with 3 rows, row 3 is announced and then added.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

void TeleNumberListModel::removeAt(int row)
{
    // An out-of-range row is ignored rather than removed.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void TeleNumberListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TeleNumberListModel::setState(int row, const QString& state)
{
    // An unchanged state emits nothing, so views don't repaint.
    if (row < 0 || row >= m_rows.size() || m_rows[row].state == state)
        return;
    m_rows[row].state = state;
    // Column 2 is where data() shows the state.
    const QModelIndex changed = index(row, 2);
    Q_EMIT dataChanged(changed, changed);
}

int TeleNumberListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TeleNumberListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant TeleNumberListModel::data(const QModelIndex& index, int role) const
{
    // The row bound check also covers an index past the last row.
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

QVariant TeleNumberListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= m_headers.size())
        return {};
    return m_headers.at(section);
}
