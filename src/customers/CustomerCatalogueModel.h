#pragma once

#include "db/CustomerFields.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <optional>

// The customer column catalogue (sys_params type -1) as the field configuration edits
// it: a changed label stays pending until save() or cancel(); the show flags are
// written as soon as they are ticked.
class CustomerCatalogueModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { InitialLabelColumn, WidthColumn, LabelColumn, ShowColumn, PopupColumn, ColumnCount };

    explicit CustomerCatalogueModel(const QSqlDatabase& db, QObject* parent = nullptr);

    bool reload();
    bool save();
    void cancel();
    bool hasPendingEdit() const { return m_pendingRow.has_value(); }
    // Every label back to its first label, every column shown, in the first order.
    bool restoreDefaults();
    QString lastError() const { return m_lastError; }
    const QList<CustomerField>& fields() const { return m_fields; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The stored catalogue changed.
    void catalogueWritten();

private:
    bool write(const CustomerField& field);
    bool fail(const QString& error);

    QSqlDatabase m_db;
    QList<CustomerField> m_fields;
    std::optional<int> m_pendingRow;
    CustomerField m_pendingOriginal;
    QString m_lastError;
};
