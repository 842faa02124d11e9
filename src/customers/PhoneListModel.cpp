/*
 * Shows one customer's cust_phone rows as an editable table and writes them back one row at a
 * time. load() fills m_rows. setData() and appendRow() make a row pending; for an existing row, a
 * copy of its stored state is kept in m_pendingOriginal. post() writes the pending row in its own
 * transaction, while cancel() restores that copy or drops a row that was never written. Moving to
 * another row posts the pending one first, so at most one row holds unwritten edits. post() takes
 * the customer id from the PostCustomer callback when one is set, so numbers are written only for
 * a customer that exists.
 */
#include "PhoneListModel.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "util/PhoneNumbers.h"

#include <QSqlError>
#include <QSqlQuery>

PhoneListModel::PhoneListModel(const QSqlDatabase& db, PostCustomer postCustomer, QObject* parent)
    : QAbstractTableModel(parent)
    , m_db(db)
    , m_postCustomer(std::move(postCustomer))
{}

bool PhoneListModel::load(std::optional<int> customerId)
{
    // The reset covers the whole swap and also drops any pending row without writing it; a nullopt
    // id leaves the list empty and closed.
    beginResetModel();
    m_rows.clear();
    m_pendingRow = -1;
    m_pendingOriginal.reset();
    m_customerId = customerId;
    m_open = customerId.has_value();
    bool ok = true;
    if (m_open) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral(
                "select rowid, Tel, type, tel_type_id, presave1 from cust_phone where cust_id=:id"));
        q.bindValue(QStringLiteral(":id"), *customerId);
        if (q.exec()) {
            while (q.next()) {
                Row row;
                row.rowId = q.value(0).toLongLong();
                row.tel = q.value(1).toString();
                // A NULL type stays nullopt, which post() later treats as a request to guess the
                // type from the digits.
                if (!q.value(2).isNull())
                    row.type = q.value(2).toInt();
                // The raw QVariant is kept, NULL included, and post() binds it back unchanged.
                row.telTypeId = q.value(3);
                row.note = q.value(4).toString();
                m_rows.append(row);
            }
        } else {
            // On a failed read the list is open but empty, and lastError() says why.
            ok = fail(Database::describe(q.lastError()));
        }
    }
    endResetModel();
    return ok;
}

bool PhoneListModel::appendRow()
{
    // Posting first keeps the rule of a single pending row; if the post fails, nothing is
    // appended.
    if (hasPendingRow() && !post())
        return false;
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(Row());
    endInsertRows();
    // An appended row has no original, which is how cancel() knows to remove it instead of
    // restoring it.
    m_pendingRow = row;
    m_pendingOriginal.reset();
    return true;
}

bool PhoneListModel::post()
{
    if (!hasPendingRow())
        return true;
    // When a callback is set, it supplies the customer id, posting a new customer first per its
    // contract; otherwise the id given to load() is used.
    const std::optional<int> customer = m_postCustomer ? m_postCustomer() : m_customerId;
    if (!customer)
        return fail(QStringLiteral("请先新增客户"));
    m_customerId = customer;
    Row& row = m_rows[m_pendingRow];
    const QString tel = digitsOnly(row.tel.trimmed());
    // A type chosen by the user wins; otherwise CustomerPhone::typeForDigits() picks one from the
    // normalised number.
    const int type = row.type.value_or(int(CustomerPhone::typeForDigits(tel)));

    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    // A row with a rowid is updated in place, which also rebinds cust_id; a row never written is
    // inserted.
    if (row.rowId) {
        q.prepare(QStringLiteral(
                "update cust_phone set Tel=:tel, type=:type, cust_id=:cust, tel_type_id=:attr, "
                "presave1=:note where rowid=:rowid"));
        q.bindValue(QStringLiteral(":rowid"), *row.rowId);
    } else {
        q.prepare(QStringLiteral("insert into cust_phone(Tel, type, cust_id, tel_type_id, presave1) "
                                 "values(:tel, :type, :cust, :attr, :note)"));
    }
    q.bindValue(QStringLiteral(":tel"), tel);
    q.bindValue(QStringLiteral(":type"), type);
    q.bindValue(QStringLiteral(":cust"), *customer);
    q.bindValue(QStringLiteral(":attr"), row.telTypeId);
    q.bindValue(QStringLiteral(":note"), row.note);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    // This is taken before commit, but the row itself changes only after the commit succeeds. A
    // failed write therefore leaves the row pending with the user's text, ready for another try.
    const qint64 rowId = row.rowId ? *row.rowId : q.lastInsertId().toLongLong();
    if (!transaction.commit())
        return fail(transaction.error());
    // The row now mirrors what was stored: the normalised number, the resolved type and its rowid,
    // so a later edit updates instead of inserting.
    row.rowId = rowId;
    row.tel = tel;
    row.type = type;
    const int posted = m_pendingRow;
    m_pendingRow = -1;
    m_pendingOriginal.reset();
    // The whole row is refreshed because tel and type may differ from what the user typed.
    Q_EMIT dataChanged(index(posted, 0), index(posted, ColumnCount - 1));
    return true;
}

void PhoneListModel::cancel()
{
    if (!hasPendingRow())
        return;
    const int row = m_pendingRow;
    m_pendingRow = -1;
    // An edited stored row gets its stored values back, while an appended row has no original and
    // is removed.
    if (m_pendingOriginal) {
        m_rows[row] = *m_pendingOriginal;
        m_pendingOriginal.reset();
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return;
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

bool PhoneListModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    // Only a row with a rowid exists in cust_phone; an unwritten row is just dropped from the
    // list.
    if (m_rows[row].rowId) {
        Transaction transaction(m_db);
        if (!transaction.isActive())
            return fail(transaction.error());
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("delete from cust_phone where rowid=:rowid"));
        q.bindValue(QStringLiteral(":rowid"), *m_rows[row].rowId);
        if (!q.exec())
            return fail(Database::describe(q.lastError()));
        if (!transaction.commit())
            return fail(transaction.error());
    }
    // This keeps m_pendingRow on the same row after the removal. Removing the pending row ends the
    // edit, and removing a row above it shifts the index down; for example, with row 3 pending,
    // removing row 1 leaves row 2 pending.
    if (row == m_pendingRow) {
        m_pendingRow = -1;
        m_pendingOriginal.reset();
    } else if (row < m_pendingRow) {
        --m_pendingRow;
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

QString PhoneListModel::tel(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].tel : QString();
}

std::optional<int> PhoneListModel::type(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].type : std::nullopt;
}

// Maps a stored type to its display text; any other value shows as empty.
QString PhoneListModel::typeText(int type)
{
    switch (type) {
    case CustomerPhone::FixedLine:
        return QStringLiteral("－固定电话");
    case CustomerPhone::Mobile:
        return QStringLiteral("－移动电话");
    case CustomerPhone::Fax:
        return QStringLiteral("－传真号码");
    default:
        return {};
    }
}

int PhoneListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PhoneListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PhoneListModel::data(const QModelIndex& index, int role) const
{
    // The column switches below give DialColumn no value, since the row stores nothing for it.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case TelColumn:
            return row.tel;
        case TelTypeIdColumn:
            return row.telTypeId;
        case TypeColumn:
            // The display role shows the type's text while the edit role below gives the number,
            // so an editor works with the value while the grid shows words.
            return row.type ? typeText(*row.type) : QString();
        case NoteColumn:
            return row.note;
        default:
            return {};
        }
    }
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case TelColumn:
            return row.tel;
        case TelTypeIdColumn:
            return row.telTypeId;
        case TypeColumn:
            return row.type ? QVariant(*row.type) : QVariant();
        case NoteColumn:
            return row.note;
        default:
            return {};
        }
    }
    return {};
}

bool PhoneListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only edits of existing rows are taken; other roles are refused.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    if (m_pendingRow != index.row()) {
        // Editing another row posts the pending one first, as a grid leaving a row does.
        if (hasPendingRow() && !post())
            return false;
        m_pendingRow = index.row();
        // The snapshot is taken before the first change so cancel() can restore the stored row.
        m_pendingOriginal = m_rows[index.row()];
    }
    Row& row = m_rows[index.row()];
    switch (index.column()) {
    case TelColumn:
        row.tel = value.toString();
        break;
    case TelTypeIdColumn:
        row.telTypeId = value;
        break;
    case TypeColumn:
        // A null value clears the choice, so post() guesses the type again.
        row.type = value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
        break;
    case NoteColumn:
        row.note = value.toString();
        break;
    default:
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags PhoneListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The dial column holds no value and is never editable; every other valid column is.
    if (index.isValid() && index.column() != DialColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant PhoneListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DialColumn:
        return QStringLiteral("拨号");
    case TelColumn:
        return QStringLiteral("电话号码");
    case TelTypeIdColumn:
        return QStringLiteral("号码属性");
    case TypeColumn:
        return QStringLiteral("号码类型");
    case NoteColumn:
        return QStringLiteral("备注");
    default:
        return {};
    }
}

// Records the error and answers false, so callers can return fail(...) directly.
bool PhoneListModel::fail(const QString& error)
{
    m_lastError = error;
    return false;
}
