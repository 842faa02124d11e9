/*
 * Reads and writes SmsRecordTable, and the customer tables, on one connection. Queued rows are
 * read a page at a time in id order. Send outcomes update a row through one of two prepared
 * updates kept between calls. Received SMS are inserted with the received status, and customer
 * names are looked up by phone. The busy timeout set at construction lets statements wait up to
 * lockWaitMs for a lock before failing.
 */
#include "SmsRecordStore.h"

#include "db/Database.h"
#include "engine/SmsStatus.h"
#include "util/Clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

SmsRecordStore::SmsRecordStore(QSqlDatabase db)
    : m_db(std::move(db))
{
    QSqlQuery pragma(m_db);
    pragma.exec(QStringLiteral("pragma busy_timeout = %1").arg(lockWaitMs));
}

// Pages by id: pass 0 first, then the last id returned. For example, afterId 0 and limit 50 give
// the 50 oldest queued rows. nullopt means the query failed, unlike an empty list.
std::optional<QList<QueuedSms>> SmsRecordStore::queuedAfter(qint64 afterId, int limit) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select smsIndex, PhoneNumber, SmsContent, retries, Name, SmsDeport "
                             "from SmsRecordTable where Status = :status and smsIndex > :after "
                             "order by smsIndex limit :limit"));
    q.bindValue(QStringLiteral(":status"), SmsStatus::queued());
    q.bindValue(QStringLiteral(":after"), afterId);
    q.bindValue(QStringLiteral(":limit"), limit);
    if (!q.exec())
        return std::nullopt;
    QList<QueuedSms> rows;
    while (q.next()) {
        QueuedSms row;
        row.id = q.value(0).toLongLong();
        row.number = q.value(1).toString();
        row.content = q.value(2).toString();
        row.retries = q.value(3).toInt(); // empty or not a number counts as 0
        row.name = q.value(4).toString();
        // A NULL SmsDeport reads as an empty string.
        row.deport = q.value(5).toString();
        rows.append(row);
    }
    return rows;
}

bool SmsRecordStore::exec(QSqlQuery& query, QString* error)
{
    if (query.exec())
        return true;
    // error may be null when the caller does not want the message.
    if (error)
        *error = query.lastError().text();
    return false;
}

bool SmsRecordStore::writeOutcome(qint64 id, const QString& status, int retries, const QString& commName,
                                  QString* error) const
{
    // A null commName selects the update without CommName, leaving the stored port as it is. An
    // empty but non-null name writes an empty port.
    const bool withPort = !commName.isNull();
    std::optional<QSqlQuery>& prepared = withPort ? m_outcomeWithPort : m_outcome;
    if (!prepared) {
        prepared.emplace(m_db);
        const bool ready = prepared->prepare(
                withPort ? QStringLiteral("update SmsRecordTable set Status = :status, retries = :retries, "
                                          "SmsTime = :time, CommName = :port where smsIndex = :id")
                         : QStringLiteral("update SmsRecordTable set Status = :status, retries = :retries, "
                                          "SmsTime = :time where smsIndex = :id"));
        // The failed query is dropped, so the next call prepares it again.
        if (!ready) {
            if (error)
                *error = prepared->lastError().text();
            prepared.reset();
            return false;
        }
    }
    QSqlQuery& q = *prepared;
    q.bindValue(QStringLiteral(":status"), status);
    q.bindValue(QStringLiteral(":retries"), retries);
    q.bindValue(QStringLiteral(":time"), Clock::now().toString(Database::dateTimeFormat()));
    if (withPort)
        q.bindValue(QStringLiteral(":port"), commName);
    q.bindValue(QStringLiteral(":id"), id);
    const bool written = exec(q, error);
    // Ends the statement at once, so it holds no lock between SMS.
    q.finish();
    return written;
}

bool SmsRecordStore::storeIncoming(const QString& time, const QString& name, const QString& number,
                                   const QString& content, const QString& commName, QString* error) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
            "insert into SmsRecordTable(SmsTime, Name, PhoneNumber, SmsContent, Status, CommName) "
            "values(coalesce(:time, now()), :name, :number, :content, :status, :port)"));
    // A null time binds a typed SQL NULL, so the coalesce stores now() instead. An empty but
    // non-null time is stored as given.
    q.bindValue(QStringLiteral(":time"),
                time.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(time));
    q.bindValue(QStringLiteral(":name"), name);
    q.bindValue(QStringLiteral(":number"), number);
    q.bindValue(QStringLiteral(":content"), content);
    q.bindValue(QStringLiteral(":status"), SmsStatus::received());
    q.bindValue(QStringLiteral(":port"),
                commName.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(commName));
    return exec(q, error);
}

QString SmsRecordStore::customerName(const QString& tel) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select a.cust_name from cust_info a, cust_phone b "
                             "where a.cust_id = b.cust_id and b.tel = :tel"));
    q.bindValue(QStringLiteral(":tel"), tel);
    // Only the first matching customer is returned. No match and a failed query both give an empty
    // name.
    if (q.exec() && q.next())
        return q.value(0).toString();
    return {};
}
