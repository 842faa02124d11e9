/*
 * Reads SmsRecordTable in pages, newest first, for a set of criteria. start() stores normalised
 * criteria and resets the cursor. Each nextPage() builds its statement from the criteria that are
 * present, and resumes strictly after the last row returned, using SmsTime and smsIndex as the
 * key. Paging stops at a short page or at the criteria's limit.
 */
#include "SmsRecordQuery.h"

#include "db/Database.h"
#include "engine/SmsStatus.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The criterion as a like pattern that finds the text anywhere; the pattern characters
// a user may type stand for themselves.
QString containsPattern(const QString& text)
{
    QString escaped = text;
    // The backslash is escaped first, so the escapes added for '%' and '_' are not doubled: "5%_"
    // becomes "%5\%\_%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

SmsRecordQuery::SmsRecordQuery(QSqlDatabase db)
    : m_db(std::move(db))
{}

QStringList SmsRecordQuery::statusEntries()
{
    return {QStringLiteral("所有"), SmsStatus::sent(), SmsStatus::received(), SmsStatus::queued(),
            SmsStatus::failed()};
}

SmsRecordCriteria SmsRecordQuery::latestOfDay(const QDate& day)
{
    SmsRecordCriteria criteria;
    criteria.from = day;
    criteria.to = day;
    // Limited to latestOfDayLimit rows of that one day.
    criteria.limit = latestOfDayLimit;
    return criteria;
}

void SmsRecordQuery::start(const SmsRecordCriteria& criteria)
{
    m_criteria = criteria;
    // Criteria are trimmed once here, so blank text criteria add no condition; the "all" status is
    // cleared to mean no status condition.
    m_criteria.tel = criteria.tel.trimmed();
    m_criteria.name = criteria.name.trimmed();
    m_criteria.text = criteria.text.trimmed();
    if (m_criteria.status == allStatuses())
        m_criteria.status.clear();
    m_read = 0;
    m_atEnd = false;
    m_last.reset();
    m_lastError.clear();
}

std::optional<QList<SmsRecord>> SmsRecordQuery::nextPage(int size)
{
    // After the end, an empty list is returned rather than nullopt, so the caller inserts nothing
    // and reports no error.
    if (m_atEnd)
        return QList<SmsRecord>();
    // The page is capped by what the limit still allows: with a limit of 300 and 200 already read,
    // a request for 5000 asks for 100.
    if (m_criteria.limit > 0)
        size = std::min(size, m_criteria.limit - m_read);

    // SmsTime is text in the form "yyyy-MM-dd HH:mm:ss": a day's rows lie from its date
    // up to the next day's date.
    QString sql = QStringLiteral(
            "select smsIndex, SmsTime, Name, PhoneNumber, Status, CommName, SmsContent from SmsRecordTable "
            "where SmsTime >= :from and SmsTime < :to");
    if (!m_criteria.tel.isEmpty())
        sql += QStringLiteral(" and PhoneNumber like :tel escape '\\'");
    if (!m_criteria.name.isEmpty())
        sql += QStringLiteral(" and Name like :name escape '\\'");
    if (!m_criteria.text.isEmpty())
        sql += QStringLiteral(" and SmsContent like :text escape '\\'");
    // "+" keeps the planner on the time index: one status may hold nearly every row,
    // and walking those by status and sorting them costs far more than the range.
    if (!m_criteria.status.isEmpty())
        sql += QStringLiteral(" and +Status = :status");
    // The row comparison resumes after the last row in the same descending order; smsIndex
    // separates rows that share one SmsTime.
    if (m_last)
        sql += QStringLiteral(" and (SmsTime, smsIndex) < (:lastTime, :lastId)");
    sql += QStringLiteral(" order by SmsTime desc, smsIndex desc limit :limit");

    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":from"), dayText(m_criteria.from));
    // The upper bound is the day after the to-day and is exclusive, so a single-day range covers
    // that whole day.
    q.bindValue(QStringLiteral(":to"), dayText(m_criteria.to.addDays(1)));
    if (!m_criteria.tel.isEmpty())
        q.bindValue(QStringLiteral(":tel"), containsPattern(m_criteria.tel));
    if (!m_criteria.name.isEmpty())
        q.bindValue(QStringLiteral(":name"), containsPattern(m_criteria.name));
    if (!m_criteria.text.isEmpty())
        q.bindValue(QStringLiteral(":text"), containsPattern(m_criteria.text));
    if (!m_criteria.status.isEmpty())
        q.bindValue(QStringLiteral(":status"), m_criteria.status);
    if (m_last) {
        q.bindValue(QStringLiteral(":lastTime"), m_last->time);
        q.bindValue(QStringLiteral(":lastId"), m_last->id);
    }
    q.bindValue(QStringLiteral(":limit"), size);
    if (!q.exec()) {
        m_lastError = Database::describe(q.lastError());
        return std::nullopt;
    }
    QList<SmsRecord> rows;
    rows.reserve(size);
    while (q.next()) {
        SmsRecord r;
        r.id = q.value(0).toLongLong();
        r.time = q.value(1).toString();
        r.name = q.value(2).toString();
        r.number = q.value(3).toString();
        r.status = q.value(4).toString();
        r.commName = q.value(5).toString();
        r.content = q.value(6).toString();
        rows.append(std::move(r));
    }
    // An error that occurs while stepping through the rows is caught here, after the loop.
    if (q.lastError().isValid()) {
        m_lastError = Database::describe(q.lastError());
        return std::nullopt;
    }
    m_read += int(rows.size());
    // A short page marks the end: asking for 5000 and getting 1234 ends the query. A final page of
    // exactly the requested size needs one more, empty, read.
    if (rows.size() < size || (m_criteria.limit > 0 && m_read >= m_criteria.limit))
        m_atEnd = true;
    // The last row becomes the key for the next page; an empty page leaves the previous key in
    // place.
    if (!rows.isEmpty())
        m_last = rows.constLast();
    return rows;
}
