// Queues 100 000 SMS through the queue operation into a fresh program database, then
// inserts the same rows as plain batched SQL into another fresh program database (the
// floor: one transaction, one prepared insert, bound values, nothing looked up or
// personalised), and prints both rates and ours / floor. Target: at least 0.5.
//   bench_smsqueue [ROWS]
#include "db/ProgramDatabase.h"
#include "engine/SmsQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

namespace {

constexpr int customerCount = 20000;
constexpr double targetRatio = 0.5;

// A customer base of realistic size, so the per-line look-up is not free.
void addCustomers(QSqlDatabase db)
{
    // Both tables are filled in one transaction with two prepared inserts; without the
    // transaction, each insert would commit on its own.
    QSqlQuery q(db);
    db.transaction();
    q.prepare(QStringLiteral("insert into cust_info(cust_id, cust_name, sex) values(:id, :name, 0)"));
    QSqlQuery p(db);
    p.prepare(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values(:tel, 1, :id)"));
    for (int i = 1; i <= customerCount; ++i) {
        q.bindValue(QStringLiteral(":id"), i);
        q.bindValue(QStringLiteral(":name"), QStringLiteral("客户%1").arg(i));
        q.exec();
        p.bindValue(QStringLiteral(":tel"), QStringLiteral("139%1").arg(i * 5, 8, 10, QLatin1Char('0')));
        p.bindValue(QStringLiteral(":id"), i);
        p.exec();
    }
    db.commit();
}

// Values are kept as UTF-8 bytes because insertPlain binds them with SQLITE_STATIC. The two flags
// tell a null FastSms or SmsDeport from a stored value.
struct Row
{
    QByteArray time, name, number, content, status;
    bool fastSms = false;
    bool hasDeport = false;
    QByteArray deport;
};

// Reads back what the queue wrote, so that the floor writes exactly the same values.
QList<Row> rowsOf(const QSqlDatabase& db)
{
    QList<Row> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Rows are read in smsIndex order with a forward-only query, so the floor inserts them in the
    // order the queue wrote them.
    q.exec(QStringLiteral("select SmsTime, Name, PhoneNumber, SmsContent, Status, FastSms, SmsDeport "
                          "from SmsRecordTable order by smsIndex"));
    while (q.next()) {
        rows.append({q.value(0).toString().toUtf8(), q.value(1).toString().toUtf8(),
                     q.value(2).toString().toUtf8(), q.value(3).toString().toUtf8(),
                     q.value(4).toString().toUtf8(), !q.value(5).isNull(), !q.value(6).isNull(),
                     q.value(6).toString().toUtf8()});
    }
    return rows;
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    // With the QSQLITE driver, handle() is a QVariant holding the sqlite3 pointer; data() points
    // at that pointer, so it is dereferenced once. This works only with the SQLite driver.
    return *static_cast<sqlite3* const*>(db.driver()->handle().data());
}

void bindText(sqlite3_stmt* stmt, int index, const QByteArray& utf8)
{
    // SQLITE_STATIC makes SQLite use the bytes without copying them, so the QByteArray must stay
    // alive until the step. The rows list outlives the whole loop.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

// The floor: the rows as plain batched SQL, one transaction, one prepared insert.
bool insertPlain(const QSqlDatabase& db, const QList<Row>& rows)
{
    sqlite3* handle = handleOf(db);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "insert into SmsRecordTable(SmsTime, Name, PhoneNumber, SmsContent, Status, "
                           "FastSms, SmsDeport) values(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Row& row : rows) {
        // After the first failed begin or step, the loop stops and the transaction is rolled back
        // below.
        if (!ok)
            break;
        bindText(stmt, 1, row.time);
        bindText(stmt, 2, row.name);
        bindText(stmt, 3, row.number);
        bindText(stmt, 4, row.content);
        bindText(stmt, 5, row.status);
        // Any non-null FastSms read back is written as integer 1; a null stays null.
        if (row.fastSms)
            sqlite3_bind_int(stmt, 6, 1);
        else
            sqlite3_bind_null(stmt, 6);
        if (row.hasDeport)
            bindText(stmt, 7, row.deport);
        else
            sqlite3_bind_null(stmt, 7);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        // Reset lets the same statement run again; all seven parameters are rebound on the next
        // row, so no old binding carries over.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    // Returns true only when every step succeeded and the commit went through. The statement is
    // finalized before the transaction ends.
    return sqlite3_exec(handle, ok ? "commit" : "rollback", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir oursHome;
    QTemporaryDir floorHome;
    QString error;
    QSqlDatabase ours = ProgramDatabase::open(oursHome.path(), QStringLiteral("ours"), &error);
    // The floor database opens only if ours did; otherwise floor is ours, so the check below
    // reports the first error.
    QSqlDatabase floor =
            ours.isOpen() ? ProgramDatabase::open(floorHome.path(), QStringLiteral("floor"), &error) : ours;
    if (!ours.isOpen() || !floor.isOpen()) {
        out << "cannot open database: " << error << '\n';
        return 1;
    }
    // Both databases get the same customers, so they start in the same state.
    addCustomers(ours);
    addCustomers(floor);

    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));

    QElapsedTimer timer;
    timer.start();
    // Only the enqueue is timed, and its rate uses the number of rows it reports queued.
    const SmsQueue::Outcome outcome =
            SmsQueue(ours).enqueue(lines, QStringLiteral("尊敬的$姓名$，您好！本周六店庆，全场八折。"));
    const double oursRate = outcome.queued / (timer.nsecsElapsed() / 1e9);
    if (!outcome.error.isEmpty()) {
        out << "error: " << outcome.error << '\n';
        return 1;
    }

    // Reading the rows back falls outside both timings.
    const QList<Row> rows = rowsOf(ours);
    timer.restart();
    if (!insertPlain(floor, rows)) {
        out << "plain insert failed: " << QString::fromUtf8(sqlite3_errmsg(handleOf(floor))) << '\n';
        return 1;
    }
    const double floorRate = rows.size() / (timer.nsecsElapsed() / 1e9);

    const double ratio = oursRate / floorRate;
    out << "queue:        " << outcome.queued << " rows, " << QString::number(oursRate, 'f', 0) << " rows/s\n"
        << "plain insert: " << rows.size() << " rows, " << QString::number(floorRate, 'f', 0) << " rows/s\n"
        << "ratio: " << QString::number(ratio, 'f', 2) << " (target >= " << targetRatio << ") "
        << (ratio >= targetRatio ? "PASS" : "FAIL") << '\n';
    return 0;
}
