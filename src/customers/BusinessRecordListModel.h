/*
 * A read-only table model of one customer's business records. load() fills the rows, the Qt
 * overrides serve them, and busiId() maps a row back to its record. Each Row keeps its record id
 * beside one string per column, indexed by Column.
 */
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <optional>

// The business records ("来往记录") of one customer, read-only, with the contact type
// and the employee shown by name.
class BusinessRecordListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        CustomerNameColumn,
        DescriptionColumn,
        TypeColumn,
        EmployeeColumn,
        BeginColumn,
        EndColumn,
        RemarkColumn,
        // Not a column but the count of those above. It sizes Row::values, so a new column must be
        // added before it.
        ColumnCount
    };

    explicit BusinessRecordListModel(const QSqlDatabase& db, QObject* parent = nullptr);

    // nullopt empties the list.
    bool load(std::optional<int> customerId);
    std::optional<int> customerId() const { return m_customerId; }
    int busiId(int row) const;
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        int busiId = 0;
        QString values[ColumnCount];
    };

    QSqlDatabase m_db;
    std::optional<int> m_customerId;
    QList<Row> m_rows;
    QString m_lastError;
};
