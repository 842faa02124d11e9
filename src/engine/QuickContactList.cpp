/*
 * Keeps one user's quick_list rows in memory as a Qt table model. load() resets the model and
 * rereads that user's rows in rowid order; addCustomer() writes through QuickContacts and then
 * rereads the whole list, while remove() deletes in the database inside a transaction and only
 * then drops the matching in-memory rows with row-removal notifications. Each failing call leaves
 * a readable message in m_lastError for lastError().
 */
#include "QuickContactList.h"

#include "customers/QuickContacts.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

QuickContactList::QuickContactList(const QSqlDatabase& db, QObject* parent)
    : QAbstractTableModel(parent)
    , m_db(db)
{}

bool QuickContactList::load(int userId)
{
    // The reset brackets both outcomes, so attached views drop their indexes first and, after a
    // failed read, see an empty list.
    beginResetModel();
    // Kept even when the read fails, so later addCustomer() and remove() still act on this user.
    m_userId = userId;
    m_contacts.clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
            "select cust_id, cust_name, tel from quick_list where user_id = ? order by rowid"));
    q.addBindValue(userId);
    const bool read = q.exec();
    if (read) {
        while (q.next())
            m_contacts.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    } else {
        m_lastError = Database::describe(m_db, q.lastError());
    }
    endResetModel();
    return read;
}

bool QuickContactList::addCustomer(int customerId)
{
    QuickContacts quickContacts(m_db);
    // On a failed write the list is not reread and keeps its rows.
    if (!quickContacts.addCustomer(customerId, m_userId)) {
        m_lastError = quickContacts.lastError();
        return false;
    }
    // The result is that of the reread: a write that succeeded still returns false when the reread
    // fails.
    return load(m_userId);
}

QString QuickContactList::removeQuestion(int row) const
{
    // row must lie in 0..rowCount()-1; at() does not check it in release builds.
    const Contact& c = m_contacts.at(row);
    return QStringLiteral("确定要将 ") + c.name + QStringLiteral("[") + c.number + QStringLiteral("]")
           + QStringLiteral(" 从常用联系人中删除吗？");
}

bool QuickContactList::remove(int row)
{
    // A copy, not a reference: the loop below removes entries from m_contacts, which would leave a
    // reference dangling.
    const Contact gone = m_contacts.at(row);
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_lastError = transaction.error();
        return false;
    }
    QSqlQuery q(m_db);
    // Only this user's row goes, should another list hold the number from before
    // numbers were kept apart.
    q.prepare(QStringLiteral("delete from quick_list where tel = ? and cust_id = ? and user_id = ?"));
    q.addBindValue(gone.number);
    q.addBindValue(gone.customerId);
    q.addBindValue(m_userId);
    // Returning here skips the commit, and the in-memory list is left as it was.
    if (!q.exec()) {
        m_lastError = Database::describe(m_db, q.lastError());
        return false;
    }
    if (!transaction.commit()) {
        m_lastError = transaction.error();
        return false;
    }
    // Walks backwards so removeAt() does not shift rows still to be visited; every row with the
    // same number and customer id goes, e.g. matches at 1 and 4 remove 4 first, then 1, each with
    // its own notification.
    for (qsizetype i = m_contacts.size() - 1; i >= 0; --i) {
        if (m_contacts[i].number != gone.number || m_contacts[i].customerId != gone.customerId)
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_contacts.removeAt(i);
        endRemoveRows();
    }
    return true;
}

std::optional<int> QuickContactList::find(const QString& text) const
{
    // An empty text is contained in every name, so without this check the first row would always
    // match.
    if (text.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < m_contacts.size(); ++i) {
        if (m_contacts[i].name.contains(text, Qt::CaseInsensitive))
            return int(i);
    }
    return std::nullopt;
}

int QuickContactList::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_contacts.size());
}

int QuickContactList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QuickContactList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_contacts.size() || role != Qt::DisplayRole)
        return {};
    const Contact& c = m_contacts.at(index.row());
    switch (index.column()) {
    case NameColumn:
        return c.name;
    case NumberColumn:
        return c.number;
    case CustomerIdColumn:
        // SendColumn falls to default and has no data, only a header.
        return c.customerId;
    default:
        return {};
    }
}

QVariant QuickContactList::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only column headers have text; row headers are empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case SendColumn:
        return QStringLiteral("发送");
    case NameColumn:
        return QStringLiteral("名称");
    case NumberColumn:
        return QStringLiteral("号码");
    case CustomerIdColumn:
        return QStringLiteral("客户编号");
    default:
        return {};
    }
}
