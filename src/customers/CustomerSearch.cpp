/*
 * Builds and runs the customer search: each non-empty criterion becomes a phrase for the
 * cust_search full-text index and a like check on the stored cust_info or cust_phone columns.
 * run() builds one statement and binds its positional values in the order their '?' marks appear,
 * then returns the executed forward-only query. find() reads id and name from that query and
 * fetches each hit's numbers with a second statement. With no terms the index is skipped and
 * cust_info is listed in id order; errors from either step are kept in m_lastError.
 */
#include "CustomerSearch.h"

#include "db/Database.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariantList>

namespace {

// One search box: its trimmed term, the index column it is looked up in, and the like check that
// confirms each candidate.
struct Condition
{
    // An empty term adds neither a phrase nor a check.
    QString term;
    // The index column for terms of three or more characters; "_chars" is appended for
    // shorter ones.
    const char* indexColumn;
    // The check on the stored columns; each '?' takes the like pattern.
    const char* check;
};

// The index answers a term by a phrase of its trigrams. Terms shorter than three
// characters are looked up in the *_chars columns, where " x " stands for one character
// and "x y" for two in a row.
QString phrase(const QString& term, QString* column)
{
    // Counted in Unicode code points, so a character stored as two UTF-16 units still counts as
    // one.
    const QList<uint> characters = term.toUcs4();
    QString text = term;
    // Example: "ab" turns column "name" into "name_chars" and the text into "a b"; "a" gives " a
    // "; "abc" stays as it is.
    if (characters.size() < 3) {
        *column += QStringLiteral("_chars");
        QStringList spaced;
        for (const uint c : characters)
            spaced.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        text = characters.size() == 1 ? QLatin1Char(' ') + spaced.constFirst() + QLatin1Char(' ')
                                      : spaced.join(QLatin1Char(' '));
    }
    // A double quote inside the term is written twice so the phrase stays one quoted string: ab"c
    // becomes "ab""c".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

bool CustomerSearchCriteria::isEmpty() const
{
    return name.trimmed().isEmpty() && tel.trimmed().isEmpty() && addr.trimmed().isEmpty();
}

CustomerSearch::CustomerSearch(const QSqlDatabase& db)
    : m_db(db)
{}

// Backslash is escaped first so the backslashes added for '%' and '_' are not doubled again;
// example: 5%_x becomes %5\%\_x%, read with escape '\' in every check.
QString CustomerSearch::likePattern(const QString& term)
{
    QString escaped = term;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

std::optional<QSqlQuery> CustomerSearch::run(const CustomerSearchCriteria& criteria, int limit, Order order,
                                             const QStringList& columns, std::optional<int> after) const
{
    // Each requested column must exist in cust_info and is selected with the table's own spelling;
    // an unknown name fails before any SQL is prepared.
    const QSqlRecord record = m_db.record(QStringLiteral("cust_info"));
    QStringList selected;
    for (const QString& column : columns) {
        if (record.indexOf(column) < 0) {
            m_lastError = QStringLiteral("客户资料没有栏目 %1").arg(column);
            return std::nullopt;
        }
        selected.append(QStringLiteral("c.") + record.fieldName(record.indexOf(column)));
    }
    if (selected.isEmpty())
        selected.append(QStringLiteral("c.cust_id"));

    const Condition conditions[] = {
            {criteria.name.trimmed(), "name",
             "(c.cust_name like ? escape '\\' or c.company like ? escape '\\')"},
            {criteria.tel.trimmed(), "tel",
             "exists(select 1 from cust_phone p where p.cust_id = c.cust_id and p.Tel like ? escape '\\')"},
            {criteria.addr.trimmed(), "addr",
             "(c.addr like ? escape '\\' or c.company_addr like ? escape '\\')"},
    };
    QStringList phrases, checks;
    QVariantList values;
    for (const Condition& condition : conditions) {
        if (condition.term.isEmpty())
            continue;
        QString column = QLatin1String(condition.indexColumn);
        const QString text = phrase(condition.term, &column);
        phrases.append(column + QStringLiteral(" : ") + text);
        checks.append(QLatin1String(condition.check));
        const QString pattern = likePattern(condition.term);
        // One pattern per '?' in the check: two for name and addr (two columns each), one for tel.
        for (int i = QLatin1String(condition.check).count(QLatin1Char('?')); i > 0; --i)
            values.append(pattern);
    }

    // NewestFirst sorts ids descending, so the next page lies below the last id seen; OldestFirst
    // pages upward with " > ?".
    const bool newestFirst = order == Order::NewestFirst;
    const QString direction = newestFirst ? QStringLiteral(" desc") : QString();
    // Where the previous page ended.
    const QString afterCondition = newestFirst ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
    QString sql;
    if (phrases.isEmpty()) {
        sql = QStringLiteral("select ") + selected.join(QStringLiteral(", "))
              + QStringLiteral(" from cust_info c")
              + (after ? QStringLiteral(" where c.cust_id") + afterCondition : QString())
              + QStringLiteral(" order by c.cust_id") + direction;
    } else {
        // Led by the index in rowid (= cust_id) order, so a limit stops the search early.
        sql = QStringLiteral("select ") + selected.join(QStringLiteral(", "))
              + QStringLiteral(
                      " from cust_search s join cust_info c on c.cust_id = s.rowid where cust_search match ? "
                      "and ")
              + (after ? QStringLiteral("s.rowid") + afterCondition + QStringLiteral(" and ") : QString())
              + checks.join(QStringLiteral(" and ")) + QStringLiteral(" order by s.rowid") + direction;
        // Values end up in statement order: match phrase, then after, then the like patterns; e.g.
        // name "li" and tel "138" give ['name_chars : "l i" AND tel : "138"', after, '%li%',
        // '%li%', '%138%'].
        if (after)
            values.prepend(*after);
        values.prepend(phrases.join(QStringLiteral(" AND ")));
    }
    if (phrases.isEmpty() && after)
        values.prepend(*after);
    // A limit of zero or below adds no limit clause.
    if (limit > 0)
        sql += QStringLiteral(" limit ") + QString::number(limit);

    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_lastError = Database::describe(q.lastError());
        return std::nullopt;
    }
    for (const QVariant& value : std::as_const(values))
        q.addBindValue(value);
    if (!q.exec()) {
        m_lastError = Database::describe(q.lastError());
        return std::nullopt;
    }
    return q;
}

// A failure in run() or in any number lookup returns an empty list, with lastError set.
QList<CustomerSearchHit> CustomerSearch::find(const CustomerSearchCriteria& criteria, int limit,
                                              Order order) const
{
    std::optional<QSqlQuery> q =
            run(criteria, limit, order, {QStringLiteral("cust_id"), QStringLiteral("cust_name")});
    if (!q)
        return {};
    QList<CustomerSearchHit> hits;
    while (q->next())
        hits.append({q->value(0).toInt(), q->value(1).toString(), {}});
    if (hits.isEmpty())
        return hits;
    // One prepared statement is reused for every hit; numbers come in cust_phone rowid order, and
    // a failed lookup drops all hits read so far.
    QSqlQuery numbers(m_db);
    numbers.setForwardOnly(true);
    numbers.prepare(QStringLiteral("select Tel from cust_phone where cust_id = ? order by rowid"));
    for (CustomerSearchHit& hit : hits) {
        numbers.addBindValue(hit.customerId);
        if (!numbers.exec()) {
            m_lastError = Database::describe(numbers.lastError());
            return {};
        }
        while (numbers.next())
            hit.numbers.append(numbers.value(0).toString());
    }
    return hits;
}
