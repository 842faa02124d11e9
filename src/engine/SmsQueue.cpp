#include "SmsQueue.h"

#include "db/Database.h"
#include "engine/SmsStatus.h"
#include "util/Clock.h"
#include "util/PhoneNumbers.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <sqlite3.h>

SmsQueue::SmsQueue(QSqlDatabase db, int batchSize)
    : m_db(std::move(db))
    , m_batchSize(std::max(1, batchSize))
{}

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
    if (discarded > 0)
        text += QStringLiteral("\r\r") + QString::number(discarded)
                + QStringLiteral(" 条被丢弃，原因:电话号码为空或者格式有误！");
    return text;
}

QString SmsQueue::personalise(const QString& content, const QString& name, const QVariant& sex)
{
    QString title;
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
    text.replace(QStringLiteral("先生先生"), QStringLiteral("先生"))
            .replace(QStringLiteral("女士女士"), QStringLiteral("女士"))
            .replace(QStringLiteral("小姐女士"), QStringLiteral("小姐"));
    return text;
}

SmsQueue::Outcome SmsQueue::enqueue(const QStringList& recipientLines, const QString& content)
{
    return enqueue(recipientLines, content, Options());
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
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

} // namespace

SmsQueue::Outcome SmsQueue::enqueue(const QStringList& recipientLines, const QString& content,
                                    const Options& options)
{
    Outcome outcome;
    sqlite3* handle = handleOf(m_db);
    if (!handle) {
        outcome.error = QStringLiteral("数据库未打开");
        return outcome;
    }
    const QDateTime now = Clock::now();
    const bool timed = options.sendAt.isValid() && options.sendAt > now;
    const QString deport = timed ? options.sendAt.toString(QStringLiteral("yyyyMMddHHmmss")) : QString();

    Statement lookup(handle, "select a.sex, a.cust_name from cust_info a, cust_phone b "
                             "where a.cust_id = b.cust_id and b.tel = ?1");
    Statement insert(handle,
                     "insert into SmsRecordTable(SmsTime, Name, PhoneNumber, SmsContent, Status, FastSms, "
                     "SmsDeport) values(?7, ?1, ?2, ?3, ?6, ?4, ?5)");
    if (!lookup.isValid() || !insert.isValid()) {
        outcome.error = lookup.isValid() ? insert.error() : lookup.error();
        return outcome;
    }
    // What is the same for every row is bound once; the insert's bindings are kept
    // from row to row.
    insert.bind(6, SmsStatus::queued());
    if (options.voice)
        insert.bindInt(4, 1);
    else
        insert.bindNull(4);
    if (timed)
        insert.bind(5, deport);
    else
        insert.bindNull(5);

    // Most lines of a long list belong to no customer, and a customer's lines share one
    // text: both are personalised once.
    const QByteArray anonymousText = personalise(content, options.name.value_or(QString()), {}).toUtf8();
    QString lastName;
    QVariant lastSex;
    QByteArray lastText;

    int inBatch = 0;
    bool inTransaction = false;
    // A batch counts as queued only once its transaction is committed.
    const auto commit = [&] {
        if (inTransaction && !m_db.commit()) {
            if (outcome.error.isEmpty())
                outcome.error = m_db.lastError().text();
            m_db.rollback();
        } else {
            outcome.queued += inBatch;
        }
        inTransaction = false;
        inBatch = 0;
    };

    for (const QString& line : recipientLines) {
        const QString number = digitsOnly(line).trimmed();
        if (number.isEmpty()) {
            ++outcome.discarded;
            continue;
        }
        QString name;
        QVariant sex;
        lookup.bind(1, line);
        const bool known = lookup.step() == SQLITE_ROW;
        if (known) {
            sex = lookup.integerOrNull(0);
            name = lookup.text(1);
        }
        lookup.reset();
        if (options.name)
            name = *options.name;

        if (!inTransaction) {
            inTransaction = m_db.transaction();
            // The rows of one transaction become visible together, so they share its time.
            insert.bind(7, Clock::now().toString(Database::dateTimeFormat()));
        }
        insert.bind(1, name);
        insert.bind(2, number);
        if (!known) {
            insert.bindStatic(3, anonymousText);
        } else {
            if (name != lastName || sex != lastSex || lastText.isNull()) {
                lastText = personalise(content, name, sex).toUtf8();
                lastName = name;
                lastSex = sex;
            }
            insert.bindStatic(3, lastText);
        }
        const int rc = insert.step();
        insert.rewind();
        if (rc != SQLITE_DONE) {
            outcome.error = insert.error();
            break;
        }
        if (++inBatch >= m_batchSize)
            commit();
    }
    commit();
    return outcome;
}
