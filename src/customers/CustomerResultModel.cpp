/*
 * Holds the customer search result page by page. search stores the criteria, limit and order,
 * resets the model and fetches the first page at once. Each later fetchMore runs CustomerSearch
 * again for the next page, passing the cust_id of the last row read. Each row holds the page
 * query's values read by position in columns() order, so model column c maps to value c-1. Numbers
 * are read per customer only when shown, then cached, and captions come from the field catalogue
 * loaded once in the constructor.
 */
#include "CustomerResultModel.h"

#include "CustomerIds.h"
#include "db/CustomerFields.h"
#include "db/Database.h"

#include <QSqlError>

CustomerResultModel::CustomerResultModel(const QSqlDatabase& db, QObject* parent)
    : QAbstractTableModel(parent)
    , m_db(db)
{
    loadCatalogue();
}

// cust_id must stay last: customerId and the paging key in fetchMore both read a row's last value.
const QStringList& CustomerResultModel::columns()
{
    static const QStringList names = {
            QStringLiteral("cust_name"),   QStringLiteral("sex"),          QStringLiteral("birthday"),
            QStringLiteral("company"),     QStringLiteral("position"),     QStringLiteral("company_addr"),
            QStringLiteral("addr"),        QStringLiteral("group_id"),     QStringLiteral("email1"),
            QStringLiteral("http_addr"),   QStringLiteral("native_place"), QStringLiteral("nationality"),
            QStringLiteral("create_date"), QStringLiteral("remark"),       QStringLiteral("cust_id")};
    return names;
}

int CustomerResultModel::columnOf(const QString& column) const
{
    // Offset by one for the numbers column: sex, index 1 in columns(), is model column 2. An
    // unknown name gives -1.
    const int index = columns().indexOf(column);
    return index < 0 ? -1 : index + 1;
}

void CustomerResultModel::loadCatalogue()
{
    // Keys are lowercased so catalogue lookups match the lowercase names in columns().
    for (const CustomerField& field : CustomerFields::read(m_db))
        m_catalogue.insert(field.column.toLower(), {field.label, field.showInLists});
}

bool CustomerResultModel::catalogueShows(int column) const
{
    if (column <= numbersColumn || column > columns().size())
        return false;
    const QString name = columns().at(column - 1);
    if (name == QLatin1String("cust_id"))
        return false;
    const auto it = m_catalogue.constFind(name);
    // A column the catalogue does not list is shown.
    return it == m_catalogue.cend() || it->second;
}

void CustomerResultModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_numbers.clear();
    m_more = false;
    m_open = false;
    endResetModel();
}

bool CustomerResultModel::search(const CustomerSearchCriteria& criteria, int limit,
                                 CustomerSearch::Order order)
{
    beginResetModel();
    m_rows.clear();
    m_numbers.clear();
    m_criteria = criteria;
    m_limit = limit;
    m_order = order;
    m_more = true;
    m_open = true;
    m_lastError.clear();
    endResetModel();
    // The first rows at once, so the caller sees whether anything was found.
    fetchMore({});
    // fetchMore reports a failure only through m_lastError, which was cleared above for this
    // check. On failure the model is emptied and closed again.
    if (m_lastError.isEmpty())
        return true;
    clear();
    return false;
}

bool CustomerResultModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more;
}

void CustomerResultModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_more)
        return;
    // With a limit of 250 the pages are 100, 100 and min(100, 50) = 50.
    const int page =
            m_limit > 0 ? std::min<int>(batchSize, m_limit - static_cast<int>(m_rows.size())) : batchSize;
    const std::optional<int> after =
            m_rows.isEmpty() ? std::nullopt : std::optional<int>(m_rows.constLast().constLast().toInt());
    const CustomerSearch search(m_db);
    std::optional<QSqlQuery> query = search.run(m_criteria, page, m_order, columns(), after);
    if (!query) {
        m_lastError = search.lastError();
        m_more = false;
        return;
    }
    QList<QList<QVariant>> batch;
    const int width = static_cast<int>(columns().size());
    while (query->next()) {
        QList<QVariant> row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row.append(query->value(i));
        batch.append(row);
    }
    // After that last page of 50 the batch is full, but 200 + 50 is not below 250, so fetching
    // stops. A short batch also ends it.
    m_more = batch.size() == page && (m_limit == 0 || m_rows.size() + batch.size() < m_limit);
    if (batch.isEmpty())
        return;
    beginInsertRows({}, static_cast<int>(m_rows.size()), static_cast<int>(m_rows.size() + batch.size() - 1));
    m_rows.append(batch);
    endInsertRows();
}

int CustomerResultModel::customerId(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).constLast().toInt()
                                           : CustomerIds::deletedCustomer;
}

QString CustomerResultModel::customerName(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).constFirst().toString() : QString();
}

QStringList CustomerResultModel::numbers(int row) const
{
    const int id = customerId(row);
    if (row < 0 || row >= m_rows.size())
        return {};
    // Cached by customer id, failed reads included, so each customer's numbers are queried once
    // until the next search or clear.
    const auto cached = m_numbers.constFind(id);
    if (cached != m_numbers.cend())
        return *cached;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select Tel from cust_phone where cust_id = ? order by rowid"));
    q.addBindValue(id);
    QStringList result;
    if (q.exec()) {
        while (q.next())
            result.append(q.value(0).toString().trimmed());
    }
    m_numbers.insert(id, result);
    return result;
}

int CustomerResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CustomerResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns().size()) + 1;
}

QVariant CustomerResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    // The numbers column is computed, joined with commas, and has no stored value.
    if (index.column() == numbersColumn)
        return numbers(index.row()).join(QStringLiteral(", "));
    const QVariant value = m_rows.at(index.row()).at(index.column() - 1);
    // Words are chosen from the stored text: exactly 0 gives 男, exactly 1 gives 女, and anything
    // else, null included, gives 未知.
    if (m_sexAsWords && index.column() == columnOf(QStringLiteral("sex"))) {
        if (!value.isNull() && value.toString() == QLatin1String("0"))
            return QStringLiteral("男");
        if (!value.isNull() && value.toString() == QLatin1String("1"))
            return QStringLiteral("女");
        return QStringLiteral("未知");
    }
    return value;
}

QVariant CustomerResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == numbersColumn)
        return m_numbersCaption;
    if (section < 1 || section > columns().size())
        return {};
    const QString name = columns().at(section - 1);
    const auto it = m_catalogue.constFind(name);
    // The catalogue label, or the raw column name when the catalogue does not list it.
    return it == m_catalogue.cend() ? name : it->first;
}
