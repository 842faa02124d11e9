/*
 * A table model that keeps its rows in m_entries and their trimmed numbers in m_numbers. Every
 * change updates both together inside the matching begin/end calls, so views see consistent rows
 * and the set can refuse duplicates without scanning the list.
 */
#include "RecipientList.h"

RecipientList::RecipientList(QObject* parent)
    : QAbstractTableModel(parent)
{}

int RecipientList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int RecipientList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecipientList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || role != Qt::DisplayRole)
        return {};
    const Entry& entry = m_entries.at(index.row());
    // Any column other than NameColumn shows the number.
    return index.column() == NameColumn ? entry.name : entry.number;
}

QVariant RecipientList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Every horizontal section other than NameColumn gets the number heading.
    return section == NameColumn ? QStringLiteral("客户名称") : QStringLiteral("手机号码");
}

bool RecipientList::append(const QString& name, const QString& number)
{
    // A single row goes through the batch path, so the same trimming and duplicate rules apply.
    return append(QList<Entry>{{name, number}}) == 1;
}

int RecipientList::append(const QList<Entry>& entries)
{
    QList<Entry> fresh;
    for (const Entry& entry : entries) {
        // m_numbers grows while the loop runs, so duplicates inside one batch are caught too.
        // Given ("A", "139 ") and ("B", "139"), only A's row is kept, with the number "139".
        const QString number = entry.number.trimmed();
        if (number.isEmpty() || m_numbers.contains(number))
            continue;
        m_numbers.insert(number);
        fresh.append({entry.name.trimmed(), number});
    }
    if (fresh.isEmpty())
        return 0;
    const int first = int(m_entries.size());
    // Example: with 10 rows already listed and 3 fresh entries, rows 10 to 12 are announced.
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    m_entries.append(fresh);
    endInsertRows();
    return int(fresh.size());
}

void RecipientList::reserve(int moreRows)
{
    m_entries.reserve(m_entries.size() + moreRows);
    m_numbers.reserve(m_numbers.size() + moreRows);
}

void RecipientList::removeAt(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    beginRemoveRows({}, row, row);
    // The stored number is already trimmed, so it matches the set's key exactly.
    m_numbers.remove(m_entries.at(row).number);
    m_entries.removeAt(row);
    endRemoveRows();
}

void RecipientList::clear()
{
    beginResetModel();
    m_entries.clear();
    m_numbers.clear();
    endResetModel();
}

QStringList RecipientList::numbers() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        result.append(entry.number);
    return result;
}
