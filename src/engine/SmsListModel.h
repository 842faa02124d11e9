#pragma once

#include "engine/SmsListRow.h"
#include "util/CappedTableModel.h"

// The monitor's outgoing or incoming list.
class SmsListModel : public CappedTableModel<SmsListRow>
{
    Q_OBJECT

public:
    enum class Kind { Outgoing, Incoming };
    explicit SmsListModel(Kind kind, QObject* parent = nullptr);

    void addRow(const SmsListRow& row);
    // Changes the status cell of the row with the key, if it is still listed.
    void setStatus(int key, const QString& status);
    void clear();

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Column of the hidden device name.
    static constexpr int deviceColumn = 4;

private:
    Kind m_kind;
};
