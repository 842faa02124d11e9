/*
 * Table model for one record query. run() resets the rows and reads the first page synchronously,
 * then schedules the remaining slices on the event loop. Each slice re-schedules itself until the
 * query reports its end. A generation counter makes timers from an earlier run do nothing. setName
 * and removeRecords change the rows already read in place, with matching model notifications.
 */
#include "SmsRecordModel.h"

#include <QTimer>

SmsRecordModel::SmsRecordModel(QSqlDatabase db, QObject* parent)
    : QAbstractTableModel(parent)
    , m_query(std::move(db))
    , m_nameCaption(QStringLiteral("客户名称"))
{}

bool SmsRecordModel::run(const SmsRecordCriteria& criteria)
{
    // Incremented before the reset, so a slice timer already queued for the previous run finds a
    // different generation and returns.
    ++m_generation;
    beginResetModel();
    m_rows.clear();
    // squeeze() releases the capacity left over from an earlier large result.
    m_rows.squeeze();
    endResetModel();
    m_lastError.clear();
    m_query.start(criteria);
    m_loading = true;
    // The first page is read synchronously. If it fails, run() returns false and loadFailed is not
    // emitted.
    if (!readSlice(firstPageSize)) {
        m_loading = false;
        return false;
    }
    scheduleSlice();
    return true;
}

bool SmsRecordModel::readAll()
{
    // readSlice clears m_loading at the end or on error, which ends the loop. Once loading has
    // finished, readAll returns true at once. Any timer still pending then finds m_loading false.
    while (m_loading) {
        if (!readSlice(sliceSize))
            return false;
    }
    return true;
}

bool SmsRecordModel::readSlice(int size)
{
    std::optional<QList<SmsRecord>> page = m_query.nextPage(size);
    if (!page) {
        m_lastError = m_query.lastError();
        m_loading = false;
        return false;
    }
    if (!page->isEmpty()) {
        // The rows are appended after the existing ones: with 200 rows present and a page of 5000,
        // the inserted rows are 200 to 5199.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page->size() - 1));
        m_rows.append(std::move(*page));
        endInsertRows();
    }
    // loaded() fires only when the query reports its end, not after each slice.
    if (m_query.atEnd()) {
        m_loading = false;
        Q_EMIT loaded();
    }
    return true;
}

void SmsRecordModel::scheduleSlice()
{
    if (!m_loading)
        return;
    const quint64 generation = m_generation;
    // Uses a zero-delay timer with this as context, so the event loop runs between slices, and the
    // timer is dropped if the model is destroyed.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation || !m_loading)
            return;
        if (!readSlice(sliceSize)) {
            Q_EMIT loadFailed(m_lastError);
            return;
        }
        scheduleSlice();
    });
}

void SmsRecordModel::setName(int row, const QString& name)
{
    m_rows[row].name = name;
    const QModelIndex cell = index(row, NameColumn);
    Q_EMIT dataChanged(cell, cell);
}

void SmsRecordModel::removeRecords(const QSet<qint64>& ids)
{
    // From the end, so the rows still to look at keep their numbers.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!ids.contains(m_rows.at(row).id))
            continue;
        int first = row;
        // Widens the match down to the start of a run of consecutive matching rows, so each run is
        // one removal. Matches at rows 3, 4 and 5 give a single removal of 3 to 5.
        while (first > 0 && ids.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        // Setting row to first lets the loop's decrement continue at the row just above the
        // removed run.
        row = first;
    }
}

void SmsRecordModel::setNameCaption(const QString& caption)
{
    if (caption == m_nameCaption)
        return;
    m_nameCaption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, NameColumn, NameColumn);
}

int SmsRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SmsRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SmsRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SmsRecord& r = m_rows.at(index.row());
    if (role == RecordIdRole)
        return r.id;
    if (role == FullContentRole)
        return r.content;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case TimeColumn:
        return r.time;
    case NameColumn:
        return r.name;
    case NumberColumn:
        return r.number;
    case StatusColumn:
        return r.status;
    case ContentColumn: {
        // At most shownContentLength characters are shown; line breaks become spaces so the cell
        // stays on one line.
        QString shown = r.content.left(shownContentLength);
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        shown.remove(QLatin1Char('\r'));
        return shown;
    }
    case PortColumn:
        return r.commName;
    }
    return {};
}

QVariant SmsRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn:
        return QStringLiteral("发送/接收时间");
    case NameColumn:
        return m_nameCaption;
    case NumberColumn:
        return QStringLiteral("号码");
    case StatusColumn:
        return QStringLiteral("状态");
    case ContentColumn:
        return QStringLiteral("短信内容");
    case PortColumn:
        return QStringLiteral("端口号");
    }
    return {};
}
