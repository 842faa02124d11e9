/*
 * Shows one group's customers from cust_info, paged by key. setGroup, setFilter and refresh all
 * rebuild through reload, which counts the matching customers and reads the first batch. fetchMore
 * then reads each later batch behind the last loaded cust_id. whereClause and bindWhere give the
 * count, the batches and single-customer rereads the same condition, so they agree on membership.
 * Rows stay sorted by cust_id, so rowOf can search them by halving, and customerChanged and
 * customersRemoved can patch single rows without a reload.
 */
#include "CustomerListModel.h"

#include "db/Database.h"

#include <QMimeData>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The user's text is searched for as it is: % and _ are no wildcards.
QString likePattern(const QString& text)
{
    // The backslash is doubled first, so the escapes added next for % and _ are not doubled again.
    // For example, 50%_off becomes %50\%\_off%, which matches anywhere in the column.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

CustomerListModel::CustomerListModel(const QSqlDatabase& db, QObject* parent)
    : QAbstractTableModel(parent)
    , m_db(db)
{}

bool CustomerListModel::setGroup(std::optional<int> groupId)
{
    m_groupId = groupId;
    return reload();
}

bool CustomerListModel::setFilter(const QString& text)
{
    m_filter = text.trimmed();
    return reload();
}

bool CustomerListModel::refresh()
{
    return reload();
}

QString CustomerListModel::whereClause() const
{
    // The same :p pattern is tested against four columns. escape '\' makes the backslashes from
    // likePattern mark a literal % or _.
    QString where = QStringLiteral("group_id=:group");
    if (!m_filter.isEmpty())
        where += QStringLiteral(" and (cust_name like :p escape '\\' or company like :p escape '\\' or "
                                "addr like :p escape '\\' or company_addr like :p escape '\\')");
    return where;
}

void CustomerListModel::bindWhere(QSqlQuery& query) const
{
    // The group is dereferenced unchecked. Every caller runs only with a group set: reload and
    // customerChanged test it, and fetchMore is stopped by m_atEnd, which stays true without a
    // group.
    query.bindValue(QStringLiteral(":group"), *m_groupId);
    if (!m_filter.isEmpty())
        query.bindValue(QStringLiteral(":p"), likePattern(m_filter));
}

bool CustomerListModel::reload()
{
    // The count, the clearing and the first batch all sit inside one reset, so views never see the
    // old rows with the new total. A failed count leaves no rows and m_atEnd true.
    beginResetModel();
    m_rows.clear();
    m_total = 0;
    m_atEnd = true;
    bool ok = true;
    if (m_groupId) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("select count(*) from cust_info where ") + whereClause());
        bindWhere(q);
        if (q.exec() && q.next()) {
            m_total = q.value(0).toInt();
            m_atEnd = false;
            ok = readRows(m_rows, std::nullopt, std::nullopt, batchSize);
            // A short batch means the group is exhausted. With exactly 200 matches this stays
            // false, and the next fetchMore reads nothing and ends the list.
            m_atEnd = m_rows.size() < batchSize;
        } else {
            ok = fail(Database::describe(q.lastError()));
        }
    }
    endResetModel();
    return ok;
}

bool CustomerListModel::readRows(QList<Row>& rows, std::optional<int> afterId, std::optional<int> onlyId,
                                 int limit)
{
    QString sql = QStringLiteral(
                          "select cust_id, cust_name, sex, company, company_addr, addr from cust_info where ")
                  + whereClause();
    // Paging is by key, not by offset: rows come after the last loaded cust_id in id order. This
    // keeps m_rows sorted for rowOf.
    if (afterId)
        sql += QStringLiteral(" and cust_id>:after");
    if (onlyId)
        sql += QStringLiteral(" and cust_id=:only");
    sql += QStringLiteral(" order by cust_id limit :limit");
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    bindWhere(q);
    if (afterId)
        q.bindValue(QStringLiteral(":after"), *afterId);
    if (onlyId)
        q.bindValue(QStringLiteral(":only"), *onlyId);
    q.bindValue(QStringLiteral(":limit"), limit);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    while (q.next()) {
        Row row;
        row.id = q.value(0).toInt();
        row.values[NameColumn] = q.value(1).toString();
        row.values[SexColumn] = sexText(q.value(2));
        row.values[CompanyColumn] = q.value(3).toString();
        row.values[CompanyAddrColumn] = q.value(4).toString();
        row.values[AddrColumn] = q.value(5).toString();
        rows.append(row);
    }
    return true;
}

bool CustomerListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void CustomerListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    QList<Row> more;
    // For example, with ids up to 512 loaded, the next query asks for cust_id>512 with limit 200.
    const std::optional<int> after =
            m_rows.isEmpty() ? std::nullopt : std::optional<int>(m_rows.constLast().id);
    // A failed read stops further fetching, so the view does not retry the same failing query on
    // every scroll. lastError tells why.
    if (!readRows(more, after, std::nullopt, batchSize)) {
        m_atEnd = true;
        return;
    }
    m_atEnd = more.size() < batchSize;
    if (more.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(more.size()) - 1);
    m_rows.append(more);
    endInsertRows();
}

int CustomerListModel::customerId(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : 0;
}

int CustomerListModel::rowOf(int customerId) const
{
    const auto found = std::lower_bound(m_rows.cbegin(), m_rows.cend(), customerId,
                                        [](const Row& row, int id) { return row.id < id; });
    return found != m_rows.cend() && found->id == customerId ? int(found - m_rows.cbegin()) : -1;
}

bool CustomerListModel::customerChanged(int customerId)
{
    // Without a group nothing is shown, so there is nothing to update.
    if (!m_groupId)
        return true;
    QList<Row> read;
    // Reading the one customer under the current group and filter tells whether it still belongs
    // in the list.
    if (!readRows(read, std::nullopt, customerId, 1))
        return false;
    const int row = rowOf(customerId);
    // The customer no longer matches: it was moved, filtered out or deleted. A loaded row for it
    // is dropped.
    if (read.isEmpty()) {
        if (row >= 0)
            customersRemoved({customerId});
        return true;
    }
    if (row >= 0) {
        m_rows[row] = read.first();
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return true;
    }
    ++m_total;
    // Rows are kept in id order; one beyond the loaded ones comes with a later batch.
    const auto at = std::lower_bound(m_rows.cbegin(), m_rows.cend(), customerId,
                                     [](const Row& r, int id) { return r.id < id; });
    // Inserting it now would make the next batch start after its id and skip the customers in
    // between. With ids up to 512 loaded, a new 900 would hide 513 to 899.
    if (at == m_rows.cend() && !m_atEnd)
        return true;
    const int position = int(at - m_rows.cbegin());
    beginInsertRows({}, position, position);
    m_rows.insert(position, read.first());
    endInsertRows();
    return true;
}

void CustomerListModel::customersRemoved(const QList<int>& customerIds)
{
    // Ids that are not loaded are skipped and leave m_total as it is.
    for (int id : customerIds) {
        const int row = rowOf(id);
        if (row < 0)
            continue;
        --m_total;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

QString CustomerListModel::sexText(const QVariant& sex)
{
    if (!sex.isNull() && sex.toString() == QLatin1String("0"))
        return QStringLiteral("先生");
    if (!sex.isNull() && sex.toString() == QLatin1String("1"))
        return QStringLiteral("女士");
    return QStringLiteral("未知");
}

int CustomerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CustomerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    // Row.values has no slot for the id column, so that column is served from Row.id.
    return index.column() == IdColumn ? QVariant(row.id) : QVariant(row.values[index.column()]);
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[ColumnCount] = {"客户名称", "称谓",     "公司名称",
                                                      "公司地址", "家庭地址", "客户编号"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}

Qt::ItemFlags CustomerListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_mimeType.isEmpty())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList CustomerListModel::mimeTypes() const
{
    return m_mimeType.isEmpty() ? QStringList() : QStringList{m_mimeType};
}

QMimeData* CustomerListModel::mimeData(const QModelIndexList& indexes) const
{
    if (m_mimeType.isEmpty())
        return nullptr;
    QList<int> ids;
    // A selection yields one index per column, so ids are de-duplicated. Two selected rows over
    // six columns give twelve indexes but a payload such as 17,42.
    for (const QModelIndex& index : indexes) {
        const int id = customerId(index.row());
        if (id != 0 && !ids.contains(id))
            ids.append(id);
    }
    QStringList texts;
    for (int id : ids)
        texts.append(QString::number(id));
    auto* data = new QMimeData;
    data->setData(m_mimeType, texts.join(QLatin1Char(',')).toUtf8());
    return data;
}

// Stores the message and returns false, so callers can write return fail(...).
bool CustomerListModel::fail(const QString& error)
{
    m_lastError = error;
    return false;
}
