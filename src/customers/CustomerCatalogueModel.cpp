/*
 * A Qt table model for editing the customer column catalogue in sys_params. reload() replaces the
 * rows from CustomerFields::read. A label edit keeps at most one row pending, with its first state
 * held in m_pendingOriginal, until save() writes it or cancel() restores it. Ticking a show flag
 * writes that row at once. write() updates one sys_params row in its own transaction and emits
 * catalogueWritten on success. Every failure goes through fail(), which records lastError and
 * answers false.
 */
#include "CustomerCatalogueModel.h"

#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The show flags are stored as the text "1" or "0".
QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

CustomerCatalogueModel::CustomerCatalogueModel(const QSqlDatabase& db, QObject* parent)
    : QAbstractTableModel(parent)
    , m_db(db)
{}

bool CustomerCatalogueModel::reload()
{
    QString error;
    beginResetModel();
    // Any pending edit is dropped unsaved, because the row it points at does not survive the
    // reset.
    m_pendingRow.reset();
    m_fields = CustomerFields::read(m_db, &error);
    endResetModel();
    // An empty error means the read worked. Otherwise fail() records the error and the result is
    // false, although the model has already been reset to whatever read returned.
    return error.isEmpty() || fail(error);
}

bool CustomerCatalogueModel::save()
{
    if (!m_pendingRow)
        return true;
    // On a failed write the row stays pending, so a later save() or cancel() can still act on it.
    if (!write(m_fields[*m_pendingRow]))
        return false;
    m_pendingRow.reset();
    return true;
}

void CustomerCatalogueModel::cancel()
{
    if (!m_pendingRow)
        return;
    const int row = *m_pendingRow;
    // This puts back the copy taken when the row first became pending, which undoes every label
    // edit made since then.
    m_fields[row] = m_pendingOriginal;
    m_pendingRow.reset();
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

bool CustomerCatalogueModel::restoreDefaults()
{
    QString error;
    if (!CustomerFields::replaceAll(m_db, CustomerFields::defaults(), &error))
        return fail(error);
    // The signal is sent before reload(), so listeners learn of the stored change even if the
    // reload fails.
    Q_EMIT catalogueWritten();
    return reload();
}

bool CustomerCatalogueModel::write(const CustomerField& field)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
            "update sys_params set param_value=:label, remark=:show, presave1=:popup where param_id=:id"));
    q.bindValue(QStringLiteral(":label"), field.label);
    q.bindValue(QStringLiteral(":show"), flagText(field.showInLists));
    q.bindValue(QStringLiteral(":popup"), flagText(field.showOnPopup));
    q.bindValue(QStringLiteral(":id"), field.paramId);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    if (!transaction.commit())
        return fail(transaction.error());
    Q_EMIT catalogueWritten();
    return true;
}

int CustomerCatalogueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

int CustomerCatalogueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CustomerCatalogueModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_fields.size())
        return {};
    const CustomerField& f = m_fields[index.row()];
    if (role == Qt::CheckStateRole) {
        if (index.column() == ShowColumn)
            return f.showInLists ? Qt::Checked : Qt::Unchecked;
        if (index.column() == PopupColumn)
            return f.showOnPopup ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case InitialLabelColumn:
        return f.initialLabel;
    case WidthColumn:
        return f.width;
    case LabelColumn:
        return f.label;
    default:
        return {};
    }
}

bool CustomerCatalogueModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_fields.size())
        return false;
    const int row = index.row();
    // Example: with row 2's label pending, ticking row 5 first saves row 2. Ticking row 2 itself
    // writes a copy that already carries the pending label, so the label is stored with the flag.
    if (role == Qt::CheckStateRole && (index.column() == ShowColumn || index.column() == PopupColumn)) {
        // A tick is written at once, with a pending label of the same row.
        CustomerField changed = m_fields[row];
        const bool on = value.toInt() == Qt::Checked;
        (index.column() == ShowColumn ? changed.showInLists : changed.showOnPopup) = on;
        if (m_pendingRow && *m_pendingRow != row && !save())
            return false;
        if (!write(changed))
            return false;
        m_fields[row] = changed;
        m_pendingRow.reset();
        // The whole row is signalled, because the label may have been written together with the
        // flag.
        Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
        return true;
    }
    if (role != Qt::EditRole || index.column() != LabelColumn)
        return false;
    // The comparison is also true when nothing is pending, so the first edit of any row starts a
    // pending edit.
    if (m_pendingRow != row) {
        if (m_pendingRow && !save())
            return false;
        m_pendingRow = row;
        // The original is taken only on the first edit of a row, so repeated edits still cancel
        // back to the stored label.
        m_pendingOriginal = m_fields[row];
    }
    m_fields[row].label = value.toString();
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags CustomerCatalogueModel::flags(const QModelIndex& index) const
{
    // Only the label column is editable, and only the two show columns are checkable.
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == LabelColumn)
        f |= Qt::ItemIsEditable;
    if (index.column() == ShowColumn || index.column() == PopupColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CustomerCatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case InitialLabelColumn:
        return QStringLiteral("初始栏目名称");
    case WidthColumn:
        return QStringLiteral("长度");
    case LabelColumn:
        return QStringLiteral("新栏目名称");
    case ShowColumn:
        return QStringLiteral("是否显示");
    case PopupColumn:
        return QStringLiteral("是否显示在弹屏窗口");
    default:
        return {};
    }
}

bool CustomerCatalogueModel::fail(const QString& error)
{
    m_lastError = error;
    return false;
}
