/*
 * Turns a list of recipient lines into queued SmsRecordTable rows, using SQLite prepared
 * statements on the Qt connection's native handle. start() prepares the statements and binds what
 * all rows share. Each step() then writes rows inside batch transactions that commitBatch()
 * closes, or it stops with a Question for a customer already greeted today until answer() is
 * called. enqueue() drives a run to its end with a to-all answer, so it never stops for a
 * question.
 */
#include "SmsQueue.h"

#include "db/Database.h"
#include "engine/SmsStatus.h"
#include "util/Clock.h"
#include "util/PhoneNumbers.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <sqlite3.h>

// Checks only for an empty list and blank text. Lines without any digit pass here and are counted
// as discarded when queued.
QString SmsQueue::validate(const QStringList& recipientLines, const QString& content)
{
    if (recipientLines.isEmpty())
        return QStringLiteral("请输入或选择电话号码！");
    if (content.trimmed().isEmpty())
        return QStringLiteral("请输入发送信息");
    return {};
}

QString SmsQueue::summaryText(int queued, int discarded)
{
    QString text = QString::number(queued) + QStringLiteral(" 条成功加入发送列表!");
    // The discarded sentence is added only when discarded is positive, after two carriage returns
    // that leave an empty line.
    if (discarded > 0)
        text += QStringLiteral("\r\r") + QString::number(discarded)
                + QStringLiteral(" 条被丢弃，原因:电话号码为空或者格式有误！");
    return text;
}

QString SmsQueue::resendQuestion(const QString& name, const QString& line)
{
    // arg fills %1 and %2 in one pass, so a name that itself contains "%2" is not substituted
    // again.
    return QStringLiteral("客户[%1][%2]的祝福短信已经发送，是否需要再次发送?").arg(name, line);
}

QString SmsQueue::personalise(const QString& content, const QString& name, const QVariant& sex)
{
    QString title;
    // The title stays empty for a null sex, a value that is not a number, and any number other
    // than 0 or 1. A text value "1" still counts.
    if (!sex.isNull()) {
        bool ok = false;
        const int value = sex.toInt(&ok);
        if (ok && value == 0)
            title = QStringLiteral("先生");
        else if (ok && value == 1)
            title = QStringLiteral("女士");
    }
    QString text = content;
    text.replace(QStringLiteral("$姓名$"), name).replace(QStringLiteral("$性别$"), title);
    // With the template "$姓名$$性别$", a name already ending in 先生 and sex 0 give the title twice;
    // the folding leaves one.
    text.replace(QStringLiteral("先生先生"), QStringLiteral("先生"))
            .replace(QStringLiteral("女士女士"), QStringLiteral("女士"))
            .replace(QStringLiteral("小姐女士"), QStringLiteral("小姐"));
    return text;
}

namespace {

// One prepared statement on the connection's own SQLite handle. Queuing a large list
// spends most of its time in the SQL layer, and going straight to SQLite keeps a
// hundred thousand rows to a couple of seconds.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when bind returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // The bytes must stay unchanged until the statement is stepped.
    void bindStatic(int index, const QByteArray& utf8)
    {
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    }
    void bindNull(int index) { sqlite3_bind_null(m_stmt, index); }
    void bindInt(int index, int value) { sqlite3_bind_int(m_stmt, index, value); }
    int step() { return sqlite3_step(m_stmt); }
    // reset also clears the bindings, for statements rebound on every use. rewind keeps them for
    // the insert, whose shared columns are bound only once.
    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    // Ready to step again with the same bindings.
    void rewind() { sqlite3_reset(m_stmt); }
    QString text(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    QVariant integerOrNull(int column) const
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return sqlite3_column_int(m_stmt, column);
        default:
            return text(column);
        }
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Only the QSQLITE driver reports its handle under the type name "sqlite3*". Other drivers
    // give null, which start() reports as an error.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

} // namespace

struct SmsQueue::Run
{
    // The insert's numbered parameters map to columns out of order: ?1 Name, ?2 PhoneNumber, ?3
    // SmsContent, ?4 FastSms, ?5 SmsDeport, ?6 Status and ?7 SmsTime.
    Run(sqlite3* handle, const char* lookupSql)
        : lookup(handle, lookupSql)
        , insert(handle,
                 "insert into SmsRecordTable(SmsTime, Name, PhoneNumber, SmsContent, Status, FastSms, "
                 "SmsDeport) values(?7, ?1, ?2, ?3, ?6, ?4, ?5)")
        , presave3(handle, "update cust_info set presave3 = ?1 where cust_id = ?2")
        , presave4(handle, "update cust_info set presave4 = ?1 where cust_id = ?2")
    {}

    QStringList lines;
    QString content;
    Options options;
    Statement lookup;
    Statement insert;
    Statement presave3;
    Statement presave4;
    // The day in yyyyMMdd, fixed when the run starts. It is both compared with and written to the
    // greeting marks.
    QString today;
    Resend kept = Resend::Yes;
    int index = 0;
    // The line the last single answer (Yes or No) was given for.
    int answeredIndex = -1;
    Resend lastAnswer = Resend::Yes;
    std::optional<Question> pending;
    // The batch being written; its transaction may stay open from one step to the next.
    bool inTransaction = false;
    int inBatch = 0;

    // Most lines of a long list belong to no customer, and a customer's lines share one
    // text: both are personalised once.
    QByteArray anonymousText;
    QString lastName;
    QVariant lastSex;
    QByteArray lastText;
};

// A batch size below 1 becomes 1, so the check inBatch >= m_batchSize can be met and each step
// makes progress.
SmsQueue::SmsQueue(QSqlDatabase db, int batchSize)
    : m_db(std::move(db))
    , m_batchSize(std::max(1, batchSize))
{}

SmsQueue::~SmsQueue()
{
    // A run left half-way keeps its committed batches; the open one is not half-stored.
    if (m_run && m_run->inTransaction)
        m_db.rollback();
}

void SmsQueue::start(const QStringList& recipientLines, const QString& content, const Options& options)
{
    m_outcome = Outcome();
    // A new run first rolls back the previous run's open batch, so no half-written batch stays
    // pending on the connection.
    if (m_run && m_run->inTransaction)
        m_db.rollback();
    m_run.reset();
    sqlite3* handle = handleOf(m_db);
    // Without a native handle, or when a statement fails to prepare, m_run stays empty.
    // isRunning() is then false, and step() returns Done at once with outcome().error set.
    if (!handle) {
        m_outcome.error = QStringLiteral("数据库未打开");
        return;
    }
    // Only the birthday greeting reads presave3. The holiday greeting and no greeting read
    // presave4, which step() ignores when there is no greeting.
    const char* lookupSql = options.greeting == Greeting::Birthday
                                    ? "select a.cust_id, a.sex, a.cust_name, a.presave3 from cust_info a, "
                                      "cust_phone b where a.cust_id = b.cust_id and b.tel = ?1"
                                    : "select a.cust_id, a.sex, a.cust_name, a.presave4 from cust_info a, "
                                      "cust_phone b where a.cust_id = b.cust_id and b.tel = ?1";
    auto run = std::make_unique<Run>(handle, lookupSql);
    for (const Statement* statement : {&run->lookup, &run->insert, &run->presave3, &run->presave4}) {
        if (!statement->isValid()) {
            m_outcome.error = statement->error();
            return;
        }
    }
    run->lines = recipientLines;
    run->content = content;
    run->options = options;
    run->kept = options.resend;
    run->today = Clock::today().toString(QStringLiteral("yyyyMMdd"));

    const QDateTime now = Clock::now();
    // A send time that is invalid or not later than now makes the row untimed: SmsDeport is NULL
    // and FastSms depends on the voice option alone.
    const bool timed = options.sendAt.isValid() && options.sendAt > now;
    // What is the same for every row is bound once; the insert's bindings are kept
    // from row to row.
    Statement& insert = run->insert;
    insert.bind(6, SmsStatus::queued());
    if (options.voice || (timed && options.fastWhenTimed))
        insert.bindInt(4, 1);
    else
        insert.bindNull(4);
    if (timed)
        insert.bind(5, options.sendAt.toString(QStringLiteral("yyyyMMddHHmmss")));
    else
        insert.bindNull(5);
    // The text for lines with no customer uses options.name, or an empty name, with a null sex, so
    // "$性别$" becomes empty.
    run->anonymousText = personalise(content, options.name.value_or(QString()), {}).toUtf8();
    m_run = std::move(run);
}

bool SmsQueue::isRunning() const
{
    // A run whose lines are all handled still counts as running while its last batch is open, so
    // one more step commits it. Any error ends the run.
    return m_run && (m_run->index < m_run->lines.size() || m_run->inTransaction) && m_outcome.error.isEmpty();
}

int SmsQueue::position() const
{
    return m_run ? m_run->index : 0;
}

int SmsQueue::total() const
{
    return m_run ? int(m_run->lines.size()) : 0;
}

SmsQueue::Question SmsQueue::question() const
{
    return m_run && m_run->pending ? *m_run->pending : Question();
}

void SmsQueue::answer(Resend answer)
{
    if (!m_run || !m_run->pending)
        return;
    m_run->pending.reset();
    if (answer == Resend::NoToAll || answer == Resend::YesToAll) {
        m_run->kept = answer;
    } else {
        // A single answer is tied to the current index. The next step resumes on that same line,
        // finds answeredIndex equal to it and applies the answer there only; the next greeted line
        // asks again.
        m_run->answeredIndex = m_run->index;
        m_run->lastAnswer = answer;
    }
}

void SmsQueue::commitBatch()
{
    Run& run = *m_run;
    // A batch counts as queued only once its transaction is committed.
    if (run.inTransaction && !m_db.commit()) {
        if (m_outcome.error.isEmpty())
            m_outcome.error = m_db.lastError().text();
        m_db.rollback();
    } else {
        m_outcome.queued += run.inBatch;
    }
    run.inTransaction = false;
    run.inBatch = 0;
}

SmsQueue::Step SmsQueue::step(int maxLines)
{
    if (!isRunning())
        return Step::Done;
    Run& run = *m_run;
    if (run.pending)
        return Step::Question;

    const auto commit = [this] { commitBatch(); };
    // A full batch, or the last one, is committed in a step of its own: a commit takes
    // as long as writing a few hundred rows, and a window waits for the step as a whole.
    if (run.inTransaction && (run.inBatch >= m_batchSize || run.index >= run.lines.size())) {
        commit();
        return isRunning() ? Step::More : Step::Done;
    }
    const bool greeting = run.options.greeting != Greeting::None;
    Statement& mark = run.options.greeting == Greeting::Birthday ? run.presave3 : run.presave4;

    const int end = std::min(int(run.lines.size()), run.index + (maxLines > 0 ? maxLines : m_batchSize));
    for (; run.index < end; ++run.index) {
        const QString& line = run.lines.at(run.index);
        const QString number = digitsOnly(line).trimmed();
        if (number.isEmpty()) {
            ++m_outcome.discarded;
            continue;
        }
        QString name;
        QVariant sex;
        int customerId = 0;
        QString greetedOn;
        run.lookup.bind(1, line);
        // Only the first customer row matching the line is read. The lookup runs on the same
        // connection as the mark update, so a later line of a customer marked earlier in this run
        // already sees today's mark and is treated as greeted.
        const bool known = run.lookup.step() == SQLITE_ROW;
        if (known) {
            customerId = run.lookup.integerOrNull(0).toInt();
            sex = run.lookup.integerOrNull(1);
            name = run.lookup.text(2);
            greetedOn = run.lookup.text(3);
        }
        run.lookup.reset();
        if (run.options.name)
            name = *run.options.name;

        if (greeting && known && greetedOn == run.today) {
            Resend resend = run.kept;
            if (resend != Resend::NoToAll && resend != Resend::YesToAll) {
                if (run.answeredIndex != run.index) {
                    // Nobody is kept waiting on an open transaction.
                    commit();
                    run.pending = Question{name, line};
                    return m_outcome.error.isEmpty() ? Step::Question : Step::Done;
                }
                resend = run.lastAnswer;
            }
            if (resend == Resend::No || resend == Resend::NoToAll) {
                ++m_outcome.skipped;
                continue;
            }
        }

        if (!run.inTransaction) {
            // If the transaction cannot begin, inTransaction stays false. Rows are then written
            // one by one, and the time is rebound for each row.
            run.inTransaction = m_db.transaction();
            // The rows of one transaction become visible together, so they share its time.
            run.insert.bind(7, Clock::now().toString(Database::dateTimeFormat()));
        }
        run.insert.bind(1, name);
        run.insert.bind(2, number);
        if (!known) {
            run.insert.bindStatic(3, run.anonymousText);
        } else {
            // lastText is replaced only just before it is bound again, so the insert never steps
            // with bytes bound from a freed array.
            if (name != run.lastName || sex != run.lastSex || run.lastText.isNull()) {
                run.lastText = personalise(run.content, name, sex).toUtf8();
                run.lastName = name;
                run.lastSex = sex;
            }
            run.insert.bindStatic(3, run.lastText);
        }
        const int rc = run.insert.step();
        run.insert.rewind();
        // On a failed insert, index stays on the failing line and the loop stops. The rows before
        // it in the batch are committed below.
        if (rc != SQLITE_DONE) {
            m_outcome.error = run.insert.error();
            break;
        }
        ++run.inBatch;
        if (greeting && known) {
            // The SMS stays queued when its customer's mark cannot be set.
            mark.bind(1, run.today);
            mark.bindInt(2, customerId);
            mark.step();
            mark.reset();
        }
        // break skips the loop's increment, so index is advanced by hand past the row just
        // written. The next step commits the full batch.
        if (run.inBatch >= m_batchSize) {
            ++run.index;
            break;
        }
    }
    if (!m_outcome.error.isEmpty()) {
        // The rows before the failure stay.
        commit();
        return Step::Done;
    }
    return isRunning() ? Step::More : Step::Done;
}

SmsQueue::Outcome SmsQueue::enqueue(const QStringList& recipientLines, const QString& content)
{
    return enqueue(recipientLines, content, Options());
}

SmsQueue::Outcome SmsQueue::enqueue(const QStringList& recipientLines, const QString& content,
                                    const Options& options)
{
    Options unattended = options;
    // Yes and YesToAll become YesToAll, and No and NoToAll become NoToAll, so step() never stops
    // for a question and the loop ends only at Done.
    unattended.resend = options.resend == Resend::No || options.resend == Resend::NoToAll ? Resend::NoToAll
                                                                                          : Resend::YesToAll;
    start(recipientLines, content, unattended);
    while (step() == Step::More) {}
    const Outcome outcome = m_outcome;
    m_run.reset();
    return outcome;
}
