#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

// A queued row as the send passes read it.
struct QueuedSms
{
    qint64 id = 0;
    QString number;
    QString content;
    QString name;
    QString deport; // SmsDeport: requested send time, yyyyMMddHHmmss, or empty
    int retries = 0;
};

// The engine's reads and writes of SmsRecordTable on the send thread's own connection.
// Every write is one statement committed by itself; while another connection holds
// the write lock, it waits (SQLite's busy timeout on the connection, set to
// lockWaitMs) instead of failing at once.
class SmsRecordStore
{
public:
    static constexpr int pageSize = 200;
    // How long a statement waits while another process or connection writes: a
    // customer import or a restore may hold the database for a while, and a sent SMS
    // whose outcome cannot be written would be sent again.
    static constexpr int lockWaitMs = 60000;

    // Sets the connection's busy timeout to lockWaitMs.
    explicit SmsRecordStore(QSqlDatabase db);

    // The next page of queued rows after afterId, in the order the database keeps
    // them. Empty optional when the query failed.
    std::optional<QList<QueuedSms>> queuedAfter(qint64 afterId, int limit = pageSize) const;

    // Status, retries and SmsTime (now) of a handled row, and CommName unless it is
    // a null string.
    bool writeOutcome(qint64 id, const QString& status, int retries, const QString& commName,
                      QString* error = nullptr) const;

    // A received SMS with Status "接收". time: null for now. commName: null leaves the
    // column empty.
    bool storeIncoming(const QString& time, const QString& name, const QString& number,
                       const QString& content, const QString& commName, QString* error = nullptr) const;

    // The name of the first customer one of whose phone numbers is exactly tel.
    QString customerName(const QString& tel) const;

private:
    // A statement run once; SQLite itself waits while the database is locked.
    static bool exec(QSqlQuery& query, QString* error);

    QSqlDatabase m_db;
    // A pass writes one outcome per SMS: the statements are prepared once.
    mutable std::optional<QSqlQuery> m_outcome;
    mutable std::optional<QSqlQuery> m_outcomeWithPort;
};
