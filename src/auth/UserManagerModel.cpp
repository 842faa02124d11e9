/*
 * Holds the users rows in memory for the user manager's grid and writes them back one row at a
 * time. An edit through setData() or appendUser() makes a row the pending row and snapshots it in
 * m_original. post() writes the pending row with insertRow() or updateRow(), cancel() restores the
 * snapshot or removes a new row, and leaveRow() chooses between them when the cursor moves.
 * Changing a password or deleting an account also deletes the user's login_tokens row in the same
 * transaction. Failures leave their text in m_lastError.
 */
#include "UserManagerModel.h"

#include "auth/PasswordHash.h"
#include "auth/UserAccounts.h"
#include "db/Database.h"
#include "db/MainUpgrade.h"
#include "db/Transaction.h"
#include "util/Clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace {

const QString administratorName = QStringLiteral("admin");

} // namespace

bool UserManagerModel::isAdministrator(const Row& row)
{
    // A new row has a null id and is never the administrator; only id 0 is.
    return !row.userId.isNull() && row.userId.toInt() == 0;
}

UserManagerModel::UserManagerModel(QSqlDatabase db, QObject* parent)
    : QAbstractTableModel(parent)
    , m_db(std::move(db))
{}

bool UserManagerModel::load()
{
    QSqlQuery query(m_db);
    QVector<Row> rows;
    if (!query.exec(QStringLiteral("select user_id, user_name, passwd, remark, create_time, update_time "
                                   "from users order by rowid"))) {
        m_lastError = query.lastError().text();
        return false;
    }
    while (query.next()) {
        Row row;
        row.userId = query.value(0);
        row.userName = query.value(1).toString();
        row.passwd = query.value(2).toString();
        row.remark = query.value(3).toString();
        row.createTime = query.value(4).toString();
        row.updateTime = query.value(5).toString();
        rows.append(row);
    }
    // On an empty table max() is NULL, which toInt() turns into 0.
    if (!query.exec(QStringLiteral("select max(user_id) from users")) || !query.next()) {
        m_lastError = query.lastError().text();
        return false;
    }
    const int maximum = query.value(0).toInt();

    // The model is reset only after both queries succeed, so a failed load keeps the rows and any
    // pending edit shown before.
    beginResetModel();
    m_rows = std::move(rows);
    // For example, ids 0, 3 and 5 give 6 next, while a table holding only the administrator (id
    // 0), or no rows at all, gives 1.
    m_nextUserId = maximum > 0 ? maximum + 1 : 1;
    m_pendingRow = -1;
    m_pendingInsert = false;
    m_pendingModified = false;
    endResetModel();
    return true;
}

int UserManagerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int UserManagerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserManagerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (index.column()) {
    case NameColumn:
        return row.userName;
    case PasswordColumn:
        // The editor starts empty, and an account without a password shows blank instead of the
        // mask, so a mask always means a password is set.
        if (role == Qt::EditRole || row.passwd.isEmpty())
            return QString();
        return passwordMask();
    case RemarkColumn:
        return row.remark;
    case CreateTimeColumn:
        return row.createTime;
    case UpdateTimeColumn:
        return row.updateTime;
    }
    return {};
}

QVariant UserManagerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QStringLiteral("用户名");
    case PasswordColumn:
        return QStringLiteral("登陆密码");
    case RemarkColumn:
        return QStringLiteral("描述");
    case CreateTimeColumn:
        return QStringLiteral("创建时间");
    case UpdateTimeColumn:
        return QStringLiteral("修改时间");
    }
    return {};
}

Qt::ItemFlags UserManagerModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // Name, password and remark are editable; the two timestamps are set only by post().
    if (index.isValid() && index.column() <= RemarkColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

bool UserManagerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_rows.size()
        || index.column() > RemarkColumn)
        return false;
    const QString text = value.toString();
    // An empty password entry keeps the current hash and does not start an edit of the row.
    if (index.column() == PasswordColumn && text.isEmpty())
        return true;
    // This may post or drop another pending row first; if that post fails, the edit is refused.
    if (!beginEdit(index.row()))
        return false;

    Row& row = m_rows[m_pendingRow];
    switch (index.column()) {
    case NameColumn:
        row.userName = text;
        break;
    case PasswordColumn: {
        // The password is hashed at edit time, so the typed text is never held in m_rows.
        const QString hash = PasswordHash::hash(text);
        if (hash.isNull()) {
            m_lastError = QStringLiteral("the password could not be hashed");
            return false;
        }
        row.passwd = hash;
        break;
    }
    case RemarkColumn:
        row.remark = text;
        break;
    }
    m_pendingModified = true;
    Q_EMIT dataChanged(this->index(m_pendingRow, 0), this->index(m_pendingRow, ColumnCount - 1));
    return true;
}

bool UserManagerModel::beginEdit(int row)
{
    if (m_pendingRow == row)
        return true;
    // Editing another row moves the cursor there first.
    if (m_pendingRow >= 0 && !leaveRow(m_pendingRow))
        return false;
    m_pendingRow = row;
    m_pendingInsert = false;
    m_pendingModified = false;
    // This snapshot is what cancel() restores and what updateRow() compares the password against.
    m_original = m_rows.at(row);
    return true;
}

QVariant UserManagerModel::userId(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).userId : QVariant();
}

bool UserManagerModel::post()
{
    if (m_pendingRow < 0)
        return true;
    // post() works on a copy and writes it back to m_rows only after the database accepts it, so a
    // failed post leaves the row as typed and still pending.
    Row row = m_rows.at(m_pendingRow);
    const QString now = Clock::now().toString(Database::dateTimeFormat());
    // Names are kept trimmed: the login looks names up trimmed.
    row.userName = row.userName.trimmed();

    // An existing administrator row is always saved as admin. Any other row named admin, for
    // example a new one typed as " admin ", is renamed to replacementName(), and the user is told
    // through informationNote().
    if (!m_pendingInsert && isAdministrator(row)) {
        row.userName = administratorName;
    } else if (row.userName == administratorName) {
        row.userName = replacementName();
        Q_EMIT informationNote(renamedNote());
    }
    row.updateTime = now;
    if (m_pendingInsert) {
        // New rows take m_nextUserId, which load() set to one past the largest id.
        row.userId = m_nextUserId++;
        row.createTime = now;
    }

    if (!(m_pendingInsert ? insertRow(row) : updateRow(row)))
        return false;
    m_rows[m_pendingRow] = row;
    const int saved = m_pendingRow;
    m_pendingRow = -1;
    m_pendingInsert = false;
    m_pendingModified = false;
    Q_EMIT dataChanged(index(saved, 0), index(saved, ColumnCount - 1));
    return true;
}

bool UserManagerModel::insertRow(const Row& row)
{
    QSqlQuery query(m_db);
    query.prepare(
            QStringLiteral("insert into users (user_id, user_name, passwd, create_time, update_time, remark) "
                           "values (:id, :name, :passwd, :created, :updated, :remark)"));
    query.bindValue(QStringLiteral(":id"), row.userId);
    query.bindValue(QStringLiteral(":name"), row.userName);
    query.bindValue(QStringLiteral(":passwd"), row.passwd);
    query.bindValue(QStringLiteral(":created"), row.createTime);
    query.bindValue(QStringLiteral(":updated"), row.updateTime);
    query.bindValue(QStringLiteral(":remark"), row.remark);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    return true;
}

bool UserManagerModel::updateRow(const Row& row)
{
    // A password set here ends the user's remembered login, in the same transaction.
    const bool passwordChanged = row.passwd != m_original.passwd;
    // This is called before the transaction opens, and only when the password changed, so other
    // edits do not need login_tokens.
    if (passwordChanged && !MainUpgrade::ensureLoginTokens(m_db, &m_lastError))
        return false;
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_lastError = transaction.error();
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(
            QStringLiteral("update users set user_name = :name, passwd = :passwd, update_time = :updated, "
                           "remark = :remark where user_id = :id"));
    query.bindValue(QStringLiteral(":name"), row.userName);
    query.bindValue(QStringLiteral(":passwd"), row.passwd);
    query.bindValue(QStringLiteral(":updated"), row.updateTime);
    query.bindValue(QStringLiteral(":remark"), row.remark);
    query.bindValue(QStringLiteral(":id"), row.userId);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    // Only a changed password forgets the remembered login; renaming the user or editing the
    // remark keeps it.
    if (passwordChanged && !UserAccounts::deleteLoginToken(m_db, row.userId.toInt(), &m_lastError))
        return false;
    if (!transaction.commit()) {
        m_lastError = transaction.error();
        return false;
    }
    return true;
}

void UserManagerModel::cancel()
{
    if (m_pendingRow < 0)
        return;
    const int row = m_pendingRow;
    m_pendingRow = -1;
    m_pendingModified = false;
    // A new row was never written, so cancelling it removes it from the model altogether.
    if (m_pendingInsert) {
        m_pendingInsert = false;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        return;
    }
    // An existing row gets back the values it had when the edit began.
    m_rows[row] = m_original;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int UserManagerModel::appendUser()
{
    // A failed post keeps the current pending row and adds nothing.
    if (!post())
        return -1;
    const int row = static_cast<int>(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(Row{});
    endInsertRows();
    m_pendingRow = row;
    m_pendingInsert = true;
    m_pendingModified = false;
    // The snapshot is cleared, so no values from the previous pending row remain in it.
    m_original = Row{};
    return row;
}

bool UserManagerModel::leaveRow(int row)
{
    // Leaving any row other than the pending one has no effect.
    if (row != m_pendingRow || m_pendingRow < 0)
        return true;
    if (m_pendingModified)
        return post();
    // An unchanged row is simply dropped: an untouched new row disappears, and an existing one is
    // restored.
    cancel();
    return true;
}

UserManagerModel::DeleteResult UserManagerModel::deleteUser(int row)
{
    if (row < 0 || row >= m_rows.size())
        return DeleteResult::Failed;
    // A new row not yet saved has nothing in the database, so dropping it counts as deleted.
    if (row == m_pendingRow && m_pendingInsert) {
        cancel();
        return DeleteResult::Deleted;
    }
    if (isAdministrator(m_rows.at(row)))
        return DeleteResult::AdministratorRefused;
    // Edits to the row being deleted are discarded. Another pending row is posted or dropped
    // first, and a failed post stops the delete.
    if (row == m_pendingRow)
        cancel();
    else if (m_pendingRow >= 0 && !leaveRow(m_pendingRow))
        return DeleteResult::Failed;

    // The user's remembered login goes with the account, so that a later account
    // given the same id does not inherit it.
    if (!MainUpgrade::ensureLoginTokens(m_db, &m_lastError))
        return DeleteResult::Failed;
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_lastError = transaction.error();
        return DeleteResult::Failed;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("delete from users where user_id = :id"));
    query.bindValue(QStringLiteral(":id"), m_rows.at(row).userId);
    if (!query.exec() || !UserAccounts::deleteLoginToken(m_db, m_rows.at(row).userId.toInt(), &m_lastError)) {
        // When the token delete failed rather than the users delete, the token delete's text
        // already in m_lastError is kept.
        if (query.lastError().isValid())
            m_lastError = query.lastError().text();
        return DeleteResult::Failed;
    }
    if (!transaction.commit()) {
        m_lastError = transaction.error();
        return DeleteResult::Failed;
    }
    // The model row is removed only after the commit, so any failure leaves the grid still showing
    // the account.
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return DeleteResult::Deleted;
}
