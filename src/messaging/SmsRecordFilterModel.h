#pragma once

#include <QSortFilterProxyModel>

class SmsRecordModel;

// The record query's one local filter over the rows already read: either a status or
// a quick search text found in the name, the number or the content. Setting one
// replaces the other.
class SmsRecordFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SmsRecordFilterModel(SmsRecordModel* records, QObject* parent = nullptr);

    // "所有" or an empty text removes the filter.
    void filterByStatus(const QString& status);
    // Trimmed; an empty text removes the filter.
    void filterBySearchText(const QString& text);
    void clearFilter();

    // The row of the record model behind a row of this model.
    int recordRow(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    enum class Kind { None, Status, Search };
    void setFilter(Kind kind, const QString& value);

    SmsRecordModel* m_records;
    Kind m_kind = Kind::None;
    QString m_value;
};
