#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Queues an SMS text for a list of recipients the way the compose windows do: one
// SmsRecordTable row per usable recipient with Status "尚未发送". The number stored is
// the digits of the line; the customer is looked up by the line as typed and fills
// "$姓名$" and "$性别$". Rows are written in batches, one transaction per batch.
//
// A long list can be queued a batch at a time (start(), then step() until Done), so a
// window can show progress between batches and ask its question about customers who
// were already greeted today; enqueue() runs a whole list at once.
class SmsQueue
{
public:
    // The greeting a run sends. Each has its mark in cust_info, the day ("yyyyMMdd") the
    // greeting was last queued for the customer: presave4 for the holiday, presave3 for
    // the birthday.
    enum class Greeting { None, Holiday, Birthday };

    // The answers to "greeted today already, send again?". The "to all" answers hold for
    // the rest of the run; Yes and No for the one recipient.
    enum class Resend { Yes, No, NoToAll, YesToAll };

    struct Options
    {
        // Timed sending: used only when later than now, stored as SmsDeport.
        QDateTime sendAt;
        // FastSms = 1: the gateway delivers the text as a voice message.
        bool voice = false;
        // The monitor's compose area writes its timed rows with FastSms = 1 as well.
        bool fastWhenTimed = false;
        // Stored as Name (and used for "$姓名$") instead of the customer's name.
        std::optional<QString> name;
        Greeting greeting = Greeting::None;
        // The answer in force when the run starts. enqueue() asks nobody: there Yes
        // queues every greeted recipient again and No skips them all.
        Resend resend = Resend::Yes;
    };

    struct Outcome
    {
        int queued = 0;
        // Lines whose number has no digit at all.
        int discarded = 0;
        // Recipients greeted today already whom the answer left out.
        int skipped = 0;
        // Empty when every row was written. Rows written before a failure stay.
        QString error;
    };

    // The recipient a step stopped at: greeted today already, waiting for an answer.
    struct Question
    {
        QString name;
        QString line;
    };

    enum class Step { More, Question, Done };

    explicit SmsQueue(QSqlDatabase db, int batchSize = 1000);
    ~SmsQueue();
    SmsQueue(const SmsQueue&) = delete;
    SmsQueue& operator=(const SmsQueue&) = delete;

    Outcome enqueue(const QStringList& recipientLines, const QString& content);
    Outcome enqueue(const QStringList& recipientLines, const QString& content, const Options& options);

    // A run in steps. step() handles up to maxLines lines (a batch when 0); the rows
    // are committed a batch (batchSize rows) at a time, so a batch's transaction may
    // stay open from one step to the next, and at the end of the run. A step stops
    // early, with the rows so far committed, at a recipient who needs the question
    // (question()) while no "to all" answer is in force; answer() lets the next step go
    // on from that recipient. A run dropped half-way rolls its open batch back.
    void start(const QStringList& recipientLines, const QString& content, const Options& options);
    Step step(int maxLines = 0);
    Question question() const;
    void answer(Resend answer);
    bool isRunning() const;
    // Lines handled so far, of total().
    int position() const;
    int total() const;
    const Outcome& outcome() const { return m_outcome; }

    // The compose window's refusal when there is nothing to queue; empty when the
    // input can be queued.
    static QString validate(const QStringList& recipientLines, const QString& content);
    // "N 条成功加入发送列表!" and, when lines were dropped, the discarded count after an
    // empty line (lines separated by "\r", as the message box shows them).
    static QString summaryText(int queued, int discarded);
    // "客户[name][line]的祝福短信已经发送，是否需要再次发送?"
    static QString resendQuestion(const QString& name, const QString& line);
    // "$姓名$" by the name, "$性别$" by the title of sex (0 先生, 1 女士, else nothing),
    // then the doubled titles a template may produce are folded.
    static QString personalise(const QString& content, const QString& name, const QVariant& sex);

private:
    struct Run;

    void commitBatch();

    QSqlDatabase m_db;
    int m_batchSize;
    std::unique_ptr<Run> m_run;
    Outcome m_outcome;
};
