#pragma once

#include "SmsRecord.h"
#include "SmsRecordQuery.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

// The rows of one record query. The first page is there when run() returns; the rest
// is read in slices from the event loop, so a query over a month shows its first rows
// at once and the window stays usable while the others arrive.
class SmsRecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        TimeColumn,
        NameColumn,
        NumberColumn,
        StatusColumn,
        ContentColumn,
        PortColumn,
        ColumnCount
    };
    enum Role { RecordIdRole = Qt::UserRole + 1, FullContentRole };

    // Rows read before run() returns, and per slice afterwards.
    static constexpr int firstPageSize = 200;
    static constexpr int sliceSize = 5000;
    // The grid shows the start of a long text on one line; the whole text is in
    // FullContentRole and the view panel.
    static constexpr int shownContentLength = 200;

    explicit SmsRecordModel(QSqlDatabase db, QObject* parent = nullptr);

    // Drops the rows and reads those of the criteria. False when the first page could
    // not be read (lastError()).
    bool run(const SmsRecordCriteria& criteria);
    // Reads the rest at once rather than from the event loop.
    bool readAll();
    bool isLoading() const { return m_loading; }
    QString lastError() const { return m_lastError; }

    const SmsRecord& record(int row) const { return m_rows.at(row); }
    void setName(int row, const QString& name);
    void removeRecords(const QSet<qint64>& ids);
    // The caption of the customer-name column.
    void setNameCaption(const QString& caption);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // Every row of the query is in the model.
    void loaded();
    // Reading a later slice failed; the rows read so far stay.
    void loadFailed(const QString& error);

private:
    bool readSlice(int size);
    void scheduleSlice();

    SmsRecordQuery m_query;
    QList<SmsRecord> m_rows;
    QString m_nameCaption;
    QString m_lastError;
    bool m_loading = false;
    // Counts the runs, so a slice scheduled for an earlier run does nothing.
    quint64 m_generation = 0;
};
