#pragma once

#include "SmsRecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// What the compose window is opened with by a record action.
struct ComposeRequest
{
    QStringList numbers;
    QString text;
    // Forwarding mode: the text is taken as it is.
    bool forwarding = false;
};

// The record query's actions on stored records: what reply, forward and resend hand to
// the compose window, the customer of a number, the name written back after the
// customer editor, and deleting records.
class SmsRecordActions
{
public:
    explicit SmsRecordActions(QSqlDatabase db);

    // A reply goes to the record's number; numbers of two characters or fewer are
    // service codes, not recipients.
    static ComposeRequest reply(const QString& number);
    static ComposeRequest forward(const QString& text);
    // The numbers of the selected records in selection order, with the text of the
    // last one.
    static ComposeRequest resend(const QList<SmsRecord>& selected);

    // The caption of the customer-name column: the user's label for cust_name in the
    // customer field catalogue, else "客户名称".
    QString nameCaption() const;
    // The customer one of whose numbers is exactly the trimmed number.
    std::optional<int> customerOfNumber(const QString& number) const;
    bool setName(qint64 recordId, const QString& name);
    // Deletes the records in one transaction: all of them or none.
    bool deleteRecords(const QList<qint64>& recordIds);
    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    QString m_lastError;
};
