#pragma once

#include "customers/CustomerPhone.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// The numbers of one customer (cust_phone), edited one row at a time as the phone
// grids of the customer windows do: a row being edited or appended is pending until
// post() writes it or cancel() drops it.
class PhoneListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { DialColumn, TelColumn, TelTypeIdColumn, TypeColumn, NoteColumn, ColumnCount };

    // postCustomer posts a pending new customer and answers its id (nullopt on failure);
    // a number can only be written for a customer that exists.
    using PostCustomer = std::function<std::optional<int>()>;

    PhoneListModel(const QSqlDatabase& db, PostCustomer postCustomer, QObject* parent = nullptr);

    // Reads the customer's numbers; nullopt closes the list.
    bool load(std::optional<int> customerId);
    bool isOpen() const { return m_open; }
    std::optional<int> customerId() const { return m_customerId; }

    // Posts a pending row, then appends an empty one and makes it pending.
    bool appendRow();
    bool hasPendingRow() const { return m_pendingRow >= 0; }
    int pendingRow() const { return m_pendingRow; }
    // Writes the pending row (digits only, the type guessed when none was chosen).
    bool post();
    void cancel();
    bool removeRow(int row);
    QString lastError() const { return m_lastError; }

    QString tel(int row) const;
    std::optional<int> type(int row) const;

    static QString typeText(int type);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        std::optional<qint64> rowId; // SQLite rowid; none for a row not yet written
        QString tel;
        std::optional<int> type;
        QVariant telTypeId;
        QString note;
    };

    bool fail(const QString& error);

    QSqlDatabase m_db;
    PostCustomer m_postCustomer;
    bool m_open = false;
    std::optional<int> m_customerId;
    QList<Row> m_rows;
    int m_pendingRow = -1;
    std::optional<Row> m_pendingOriginal; // the stored state of an edited row
    QString m_lastError;
};
