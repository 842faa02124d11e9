#pragma once

#include "SmsRecord.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// What the record query asks for: a range of days and texts that the number, the name
// and the content must contain; a status entry other than "所有" must match exactly.
struct SmsRecordCriteria
{
    QDate from;
    QDate to; // inclusive: the whole day up to the next midnight
    QString tel;
    QString name;
    QString text;
    QString status;
    // At most this many rows, the newest; 0 for all.
    int limit = 0;
};

// Reads the rows of SmsRecordTable that match the criteria, newest first, a page at a
// time. Every page is a statement of its own that goes on after the last row read, so
// no read stays open between pages and writers are never held up by a long list.
class SmsRecordQuery
{
public:
    // The SMS monitor's today's page shows this many of the day's latest rows.
    static constexpr int latestOfDayLimit = 500;

    explicit SmsRecordQuery(QSqlDatabase db);

    // The entries of the status list; the first, "所有", stands for every status.
    static QStringList statusEntries();
    static QString allStatuses() { return statusEntries().constFirst(); }
    // The criteria of the SMS monitor's today's page: the latest 500 of the day.
    static SmsRecordCriteria latestOfDay(const QDate& day);

    // Starts over with these criteria; texts are trimmed.
    void start(const SmsRecordCriteria& criteria);
    // The next rows, at most size of them; an empty list once every row was read.
    // Empty optional when the statement failed (lastError()).
    std::optional<QList<SmsRecord>> nextPage(int size);
    bool atEnd() const { return m_atEnd; }
    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    SmsRecordCriteria m_criteria;
    int m_read = 0;
    bool m_atEnd = true;
    std::optional<SmsRecord> m_last;
    QString m_lastError;
};
