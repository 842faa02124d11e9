#pragma once

#include "engine/SmsListRow.h"

#include <QAbstractTableModel>
#include <QList>

// The monitor's outgoing or incoming list. It keeps at most 501 rows: before a row is
// added to a list of more than 500, the oldest goes.
class SmsListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Kind { Outgoing, Incoming };
    static constexpr int rowsKeptBeforeAdd = 500;

    explicit SmsListModel(Kind kind, QObject* parent = nullptr);

    void addRow(const SmsListRow& row);
    // Changes the status cell of the row with the key, if it is still listed.
    void setStatus(int key, const QString& status);
    const QList<SmsListRow>& rows() const { return m_rows; }
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Column of the hidden device name.
    static constexpr int deviceColumn = 4;

private:
    Kind m_kind;
    QList<SmsListRow> m_rows;
};
