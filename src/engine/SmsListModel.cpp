/*
 * Holds the monitor's outgoing or incoming rows; the capping is left to the base's appendCapped.
 * Columns 0 to 4 show content, number, date/time, customer name and device. Only the outgoing kind
 * has column 5, the status, which setStatus changes in place by row key.
 */
#include "SmsListModel.h"

SmsListModel::SmsListModel(Kind kind, QObject* parent)
    : CappedTableModel(parent)
    , m_kind(kind)
{}

void SmsListModel::addRow(const SmsListRow& row)
{
    appendCapped(row);
}

void SmsListModel::setStatus(int key, const QString& status)
{
    // New rows are at the end and the status changes while a row is new.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rows[i].key != key)
            continue;
        m_rows[i].status = status;
        // Column 5 is the status cell, and only its display role is reported. When keys repeat,
        // only the newest matching row changes.
        const QModelIndex cell = index(int(i), 5);
        Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
        return;
    }
}

void SmsListModel::clear()
{
    // A model reset rather than row removal, since every row goes at once.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int SmsListModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_kind == Kind::Outgoing ? 6 : 5;
}

QVariant SmsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const SmsListRow& row = m_rows[index.row()];
    switch (index.column()) {
    case 0:
        return row.content;
    case 1:
        return row.number;
    case 2:
        return row.dateTime;
    case 3:
        return row.name;
    case 4:
        return row.device;
    case 5:
        // This is guarded by kind as well, though columnCount already hides column 5 for incoming
        // lists.
        return m_kind == Kind::Outgoing ? QVariant(row.status) : QVariant();
    default:
        return {};
    }
}

QVariant SmsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("内容");
    case 1:
        return QStringLiteral("发送号码");
    case 2:
        return QStringLiteral("日期/时间");
    case 3:
        return QStringLiteral("客户名称");
    case 4:
        return QStringLiteral("设备");
    case 5:
        return m_kind == Kind::Outgoing ? QVariant(QStringLiteral("状态")) : QVariant();
    default:
        return {};
    }
}
