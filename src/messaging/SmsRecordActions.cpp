/*
 * Implements the record query's actions. The static reply, forward and resend build
 * ComposeRequests from records without touching the database. The instance methods use the stored
 * connection to look up the name caption and a number's customer, to rename a record and to delete
 * records in chunks. The two writing methods each run in their own transaction and leave a failure
 * text in m_lastError.
 */
#include "SmsRecordActions.h"

#include "db/CustomerFields.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Numbers bound per delete statement, well below SQLite's limit of bound values.
constexpr int deleteChunk = 500;
// A number shorter than this is not added: "12" gives an empty request, while "110" is kept.
constexpr int shortestReplyNumber = 3;

} // namespace

SmsRecordActions::SmsRecordActions(QSqlDatabase db)
    : m_db(std::move(db))
{}

ComposeRequest SmsRecordActions::reply(const QString& number)
{
    ComposeRequest request;
    if (number.size() >= shortestReplyNumber)
        request.numbers.append(number);
    return request;
}

ComposeRequest SmsRecordActions::forward(const QString& text)
{
    ComposeRequest request;
    request.text = text;
    request.forwarding = true;
    return request;
}

ComposeRequest SmsRecordActions::resend(const QList<SmsRecord>& selected)
{
    ComposeRequest request;
    request.forwarding = true;
    for (const SmsRecord& r : selected)
        request.numbers.append(r.number);
    // The text is taken from the last selected record. An empty selection yields no numbers and no
    // text, but forwarding stays set.
    if (!selected.isEmpty())
        request.text = selected.constLast().content;
    return request;
}

QString SmsRecordActions::nameCaption() const
{
    for (const CustomerField& field : CustomerFields::read(m_db)) {
        // The first catalogue entry for cust_name with a non-empty label wins; entries with blank
        // labels are skipped.
        if (field.column == QLatin1String("cust_name") && !field.label.isEmpty())
            return field.label;
    }
    return QStringLiteral("客户名称");
}

std::optional<int> SmsRecordActions::customerOfNumber(const QString& number) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select cust_id from cust_phone where Tel = :tel limit 1"));
    q.bindValue(QStringLiteral(":tel"), number.trimmed());
    // A failed query and a number with no customer both return nullopt, so callers cannot tell
    // them apart.
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return std::nullopt;
}

bool SmsRecordActions::setName(qint64 recordId, const QString& name)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_lastError = transaction.error();
        return false;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("update SmsRecordTable set Name = :name where smsIndex = :id"));
    q.bindValue(QStringLiteral(":name"), name);
    q.bindValue(QStringLiteral(":id"), recordId);
    if (!q.exec()) {
        m_lastError = Database::describe(q.lastError());
        return false;
    }
    if (!transaction.commit()) {
        m_lastError = transaction.error();
        return false;
    }
    return true;
}

bool SmsRecordActions::deleteRecords(const QList<qint64>& recordIds)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_lastError = transaction.error();
        return false;
    }
    QSqlQuery q(m_db);
    // The ids are deleted in chunks of deleteChunk, all in one transaction: 1200 ids run
    // statements of 500, 500 and 200. An empty list runs no statement and only commits.
    for (qsizetype first = 0; first < recordIds.size(); first += deleteChunk) {
        const QList<qint64> chunk = recordIds.mid(first, deleteChunk);
        QStringList marks;
        marks.fill(QStringLiteral("?"), chunk.size());
        q.prepare(QStringLiteral("delete from SmsRecordTable where smsIndex in (")
                  + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const qint64 id : chunk)
            q.addBindValue(id);
        // Returning before commit() means the transaction's earlier chunks are not committed.
        if (!q.exec()) {
            m_lastError = Database::describe(q.lastError());
            return false;
        }
    }
    if (!transaction.commit()) {
        m_lastError = transaction.error();
        return false;
    }
    return true;
}
