// Memory of the engine with 1 000 000 rows in SmsRecordTable, 100 000 of them queued:
// the phone send pass sends the whole queue through the dummy phone, reading it page
// by page. Target: peak resident memory under 100 MB.
#include "BenchDummyPhone.h"
#include "db/ProgramDatabase.h"
#include "engine/EngineState.h"
#include "engine/SmsStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>

namespace {

// getrusage reports ru_maxrss in kilobytes on Linux, so dividing by 1024 gives megabytes. The
// value is the process's high-water mark, so the figure taken after the pass also covers the
// filling step.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Both counts come from the command line; an argument that is not a number becomes 0 through
    // toInt.
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int queued = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;

    QTemporaryDir home;
    QString error;
    QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        out << "database: " << error << '\n';
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    {
        QSqlQuery q(db);
        // One statement makes all rows: the recursive CTE counts i from 1 to total, and SQLite's
        // integer division marks every (total / queued)-th row as queued. With the defaults the
        // step is 10, so rows 10, 20 and so on up to 1 000 000 give 100 000 queued. With a total
        // of 1 000 000 and 300 000 queued, the step is 3 and 333 333 rows are queued.
        q.prepare(QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < :total) "
                "insert into SmsRecordTable(SmsTime, Name, PhoneNumber, SmsContent, Status, retries) "
                "select '2024-03-05 08:07:06', '客户' || i, '139' || substr('00000000' || i, -8), "
                "'尊敬的客户，您好！本周六店庆，全场八折。第' || i || '条', "
                "case when i % (:total / :queued) = 0 then :queuedStatus else :sentStatus end, 0 from n"));
        q.bindValue(QStringLiteral(":total"), total);
        q.bindValue(QStringLiteral(":queued"), queued);
        q.bindValue(QStringLiteral(":queuedStatus"), SmsStatus::queued());
        q.bindValue(QStringLiteral(":sentStatus"), SmsStatus::sent());
        if (!q.exec()) {
            out << "filling: " << q.lastError().text() << '\n';
            return 1;
        }
    }
    out << "filled " << total << " rows in " << timer.elapsed() / 1000.0 << " s; peak so far "
        << QString::number(peakMegabytes(), 'f', 1) << " MB\n";

    // The phone is connected after the fill and before the timer restarts, so neither step is
    // timed as part of the pass.
    BenchDummyPhone phone;

    EngineState state;
    timer.restart();
    const int handled = phone.runSendPass(db, state);
    const double seconds = timer.elapsed() / 1000.0;

    const double peak = peakMegabytes();
    out << "pass: " << handled << " queued rows handled, " << state.sent.load() << " sent in "
        << QString::number(seconds, 'f', 1) << " s\n"
        << "peak resident memory: " << QString::number(peak, 'f', 1) << " MB (target < 100 MB) "
        << (peak < 100 ? "PASS" : "FAIL") << '\n';
    // The exit status is 0 whatever the verdict; only the printed line tells PASS from FAIL.
    return 0;
}
