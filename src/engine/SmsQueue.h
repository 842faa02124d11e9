#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Queues an SMS text for a list of recipients the way the compose windows do: one
// SmsRecordTable row per usable recipient with Status "尚未发送". The number stored is
// the digits of the line; the customer is looked up by the line as typed and fills
// "$姓名$" and "$性别$". Rows are written in batches, one transaction per batch.
class SmsQueue
{
public:
    struct Options
    {
        // Timed sending: used only when later than now, stored as SmsDeport.
        QDateTime sendAt;
        // FastSms = 1: the gateway delivers the text as a voice message.
        bool voice = false;
        // Stored as Name (and used for "$姓名$") instead of the customer's name.
        std::optional<QString> name;
    };

    struct Outcome
    {
        int queued = 0;
        // Lines whose number has no digit at all.
        int discarded = 0;
        // Empty when every row was written. Rows written before a failure stay.
        QString error;
    };

    explicit SmsQueue(QSqlDatabase db, int batchSize = 1000);

    Outcome enqueue(const QStringList& recipientLines, const QString& content);
    Outcome enqueue(const QStringList& recipientLines, const QString& content, const Options& options);

    // The compose window's refusal when there is nothing to queue; empty when the
    // input can be queued.
    static QString validate(const QStringList& recipientLines, const QString& content);
    // "N 条成功加入发送列表!" and, when lines were dropped, the discarded count after an
    // empty line (lines separated by "\r", as the message box shows them).
    static QString summaryText(int queued, int discarded);
    // "$姓名$" by the name, "$性别$" by the title of sex (0 先生, 1 女士, else nothing),
    // then the doubled titles a template may produce are folded.
    static QString personalise(const QString& content, const QString& name, const QVariant& sex);

private:
    QSqlDatabase m_db;
    int m_batchSize;
};
