// The compose window's send on a large database (made by bench_db_makelarge):
//   bench_compose_queue HOME [RECIPIENTS]
// Queues RECIPIENTS (default 10 000) customers' numbers with "$姓名$" and "$性别$" through
// the compose area as the user's click does, and times it from the click to the summary,
// with the longest stretch between two turns of the window's event loop. Beside it, a
// reference measured in the same run: the same rows written by plain batched SQL (one
// transaction, one prepared insert, bound values, nothing looked up or personalised).
// The rows of both are removed again, so the database is left as it was.
// Targets: >= 20 000 rows/s, no stretch over 100 ms.
#include "db/ProgramDatabase.h"
#include "messaging/ui/ComposeArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTextStream>
#include <sqlite3.h>

namespace {

constexpr double targetRowsPerSecond = 20000;
constexpr qint64 stretchTargetMs = 100;

struct Row
{
    QByteArray time, name, number, content, status;
};

qint64 lastIndex(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select coalesce(max(smsIndex), 0) from SmsRecordTable")) && q.next()
                   ? q.value(0).toLongLong()
                   : 0;
}

// The rows the compose area wrote, so that the reference writes exactly the same values.
QList<Row> rowsAfter(const QSqlDatabase& db, qint64 after)
{
    QList<Row> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select SmsTime, Name, PhoneNumber, SmsContent, Status from SmsRecordTable "
                             "where smsIndex > ? order by smsIndex"));
    q.addBindValue(after);
    q.exec();
    while (q.next())
        rows.append({q.value(0).toString().toUtf8(), q.value(1).toString().toUtf8(),
                     q.value(2).toString().toUtf8(), q.value(3).toString().toUtf8(),
                     q.value(4).toString().toUtf8()});
    return rows;
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    return *static_cast<sqlite3* const*>(db.driver()->handle().data());
}

void bindText(sqlite3_stmt* stmt, int index, const QByteArray& utf8)
{
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

bool insertPlain(const QSqlDatabase& db, const QList<Row>& rows)
{
    sqlite3* handle = handleOf(db);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "insert into SmsRecordTable(SmsTime, Name, PhoneNumber, SmsContent, Status) "
                           "values(?1, ?2, ?3, ?4, ?5)",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Row& row : rows) {
        if (!ok)
            break;
        bindText(stmt, 1, row.time);
        bindText(stmt, 2, row.name);
        bindText(stmt, 3, row.number);
        bindText(stmt, 4, row.content);
        bindText(stmt, 5, row.status);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return sqlite3_exec(handle, ok ? "commit" : "rollback", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        out << "usage: bench_compose_queue HOME [RECIPIENTS]\n";
        return 2;
    }
    const int count = args.size() > 2 ? args.at(2).toInt() : 10000;
    QString error;
    QSqlDatabase db = ProgramDatabase::open(args.at(1), QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        out << "bench_compose_queue: " << error << '\n';
        return 1;
    }

    // Numbers of customers spread over the whole base, as the picker lists them.
    QStringList numbers;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select tel from cust_phone where type = 1 order by cust_id limit ?"));
        q.addBindValue(count);
        q.exec();
        while (q.next())
            numbers << q.value(0).toString();
    }
    if (numbers.size() < count) {
        out << "bench_compose_queue: only " << numbers.size() << " mobile numbers in " << args.at(1) << '\n';
        return 1;
    }

    const qint64 before = lastIndex(db);
    ComposeArea area(db, SmsComposition::Place::Window);
    area.resize(800, 400);
    area.show();
    area.setRecipients(numbers);
    area.setContent(QStringLiteral("尊敬的$姓名$$性别$，您好！本周六店庆，全场八折。"));
    QString summary;
    QObject::connect(&area, &ComposeArea::queued, &area, [&summary](const QString& text) { summary = text; });

    QElapsedTimer clock;
    QElapsedTimer stretch;
    qint64 longestStretch = 0;
    clock.start();
    stretch.start();
    area.sendButton()->click();
    while (summary.isEmpty()) {
        QCoreApplication::processEvents();
        longestStretch = std::max(longestStretch, stretch.restart());
    }
    const double composeSeconds = clock.nsecsElapsed() / 1e9;

    const QList<Row> rows = rowsAfter(db, before);
    clock.restart();
    const bool plainOk = insertPlain(db, rows);
    const double plainSeconds = clock.nsecsElapsed() / 1e9;

    QSqlQuery cleanup(db);
    cleanup.prepare(QStringLiteral("delete from SmsRecordTable where smsIndex > ?"));
    cleanup.addBindValue(before);
    cleanup.exec();
    if (!plainOk) {
        out << "plain insert failed: " << QString::fromUtf8(sqlite3_errmsg(handleOf(db))) << '\n';
        return 1;
    }

    const double composeRate = rows.size() / composeSeconds;
    const double plainRate = rows.size() / plainSeconds;
    const bool pass =
            rows.size() == count && composeRate >= targetRowsPerSecond && longestStretch <= stretchTargetMs;
    out << "compose send:  " << rows.size() << " rows, " << QString::number(composeRate, 'f', 0)
        << " rows/s, longest stretch " << longestStretch << " ms ("
        << summary.section(QLatin1Char('\r'), 0, 0) << ")\n"
        << "plain insert:  " << rows.size() << " rows, " << QString::number(plainRate, 'f', 0) << " rows/s\n"
        << "ratio: " << QString::number(composeRate / plainRate, 'f', 2)
        << "; target >= " << targetRowsPerSecond << " rows/s, stretch <= " << stretchTargetMs
        << " ms: " << (pass ? "PASS" : "FAIL") << '\n';
    return pass ? 0 : 1;
}
