/*
 * Filters the record model's rows locally, by exactly one criterion at a time. The public setters
 * map their input to a Kind and value. setFilter() re-maps the whole view only when that pair
 * changes. filterAcceptsRow() then reads each source record directly from the SmsRecordModel.
 */
#include "SmsRecordFilterModel.h"

#include "SmsRecordModel.h"
#include "SmsRecordQuery.h"

SmsRecordFilterModel::SmsRecordFilterModel(SmsRecordModel* records, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_records(records)
{
    setSourceModel(records);
}

void SmsRecordFilterModel::filterByStatus(const QString& status)
{
    // An empty status, and the query's "all" entry, both clear the filter rather than matching
    // records whose status equals that text.
    if (status.isEmpty() || status == SmsRecordQuery::allStatuses())
        setFilter(Kind::None, {});
    else
        setFilter(Kind::Status, status);
}

void SmsRecordFilterModel::filterBySearchText(const QString& text)
{
    const QString trimmed = text.trimmed();
    setFilter(trimmed.isEmpty() ? Kind::None : Kind::Search, trimmed);
}

void SmsRecordFilterModel::clearFilter()
{
    setFilter(Kind::None, {});
}

void SmsRecordFilterModel::setFilter(Kind kind, const QString& value)
{
    // Setting the same filter again skips the full re-map.
    if (kind == m_kind && value == m_value)
        return;
    m_kind = kind;
    m_value = value;
    // Mapped afresh rather than row range by row range: a filter that hides every
    // other row of a month would otherwise announce tens of thousands of removals.
    invalidate();
}

int SmsRecordFilterModel::recordRow(int row) const
{
    // Maps a visible row back to its row in SmsRecordModel, for example to reach record() or
    // setName().
    return mapToSource(index(row, 0)).row();
}

bool SmsRecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_kind == Kind::None)
        return true;
    // The record is read straight from the source model by row; sourceParent is not needed because
    // the table is flat.
    const SmsRecord& r = m_records->record(sourceRow);
    if (m_kind == Kind::Status)
        return r.status == m_value;
    // Search is a case-insensitive substring test on name, number and content, using the full
    // content rather than the shortened grid text.
    return r.name.contains(m_value, Qt::CaseInsensitive) || r.number.contains(m_value, Qt::CaseInsensitive)
           || r.content.contains(m_value, Qt::CaseInsensitive);
}
