// The SMS record query on a large database (made by bench_db_makelarge, one SMS every
// 30 seconds from 2023-01-01 on):
//   bench_record_query HOME
// Times, each beside a reference measured in the same run:
//   - the record panel's query over one month until its first rows are painted
//     (target <= 200 ms), against reading every row of that month at once;
//   - the local filters over the month's rows (target <= 100 ms), against the same
//     matching in a plain loop over the rows;
//   - the SMS monitor's today's page, the latest 500 of a day (target <= 30 ms),
//     against reading the table's last 500 rows by their id;
//   - the process's peak memory with the month loaded (target < 250 MB), against the
//     peak before the query.
#include "core/LoginSession.h"
#include "db/ProgramDatabase.h"
#include "messaging/SmsRecordFilterModel.h"
#include "messaging/SmsRecordModel.h"
#include "messaging/SmsRecordQuery.h"
#include "messaging/ui/SmsRecordPanel.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Each measurement is repeated this many times and the median is reported.
constexpr int runs = 5;
constexpr double firstRowsTargetMs = 200;
constexpr double filterTargetMs = 100;
constexpr double latestOfDayTargetMs = 30;
constexpr double memoryTargetMb = 250;

const QDate monthStart(2023, 6, 1);
const QDate monthEnd(2023, 6, 30);
const QDate oneDay(2023, 6, 15);

// Takes a copy and sorts it, then returns the element at size/2: for 5 runs that is index 2, the
// middle. The list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// VmHWM in /proc/self/status is the process's peak resident size in kB. For example, "VmHWM:
// 256000 kB" becomes "256000 kB" after mid(6).trimmed(); its first space-separated field divided
// by 1024 gives 250.0 MB. It returns -1 where the file or line is missing. A peak never decreases,
// so later readings are at least as large.
double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// A value equal to the target counts as "ok".
const char* verdict(double value, double target)
{
    return value <= target ? "ok" : "OVER";
}

// The reference reads the same columns and builds each SmsRecord, so that conversion cost is
// included. It counts rows with a positive id, so an unreadable row lowers the count and fails the
// comparison.
int readAllOfMonth(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select smsIndex, SmsTime, Name, PhoneNumber, Status, CommName, SmsContent "
                             "from SmsRecordTable where SmsTime >= ? and SmsTime < ? order by SmsTime desc"));
    q.addBindValue(monthStart.toString(QStringLiteral("yyyy-MM-dd")));
    // The upper bound is the day after monthEnd and is exclusive, so all of June 30 is included;
    // '2023-06-30 23:59:30' sorts below '2023-07-01' as text.
    q.addBindValue(monthEnd.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    int rows = 0;
    if (q.exec()) {
        while (q.next()) {
            SmsRecord r{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(),   q.value(4).toString(), q.value(5).toString(),
                        q.value(6).toString()};
            rows += r.id > 0 ? 1 : 0;
        }
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::printf("usage: bench_record_query HOME\n");
        return 2;
    }
    QString error;
    QSqlDatabase db = ProgramDatabase::open(args.at(1), QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        std::printf("bench_record_query: %s\n", qPrintable(error));
        return 1;
    }
    LoginSession::current() = LoginSession{QStringLiteral("admin"), 0};
    // This baseline peak is taken before the panel or any records exist.
    const double memoryBefore = peakMemoryMb();

    // The month in the panel: from the query until the grid has painted its first rows.
    QList<double> firstRows;
    QList<double> allAtOnce;
    int monthRows = 0;
    auto panel = std::make_unique<SmsRecordPanel>(db);
    panel->resize(1200, 800);
    panel->show();
    // Processing events once lets the first layout and paint happen before the first timed run.
    QCoreApplication::processEvents();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        panel->setDates(monthStart, monthEnd);
        panel->runQuery();
        // grab() paints the viewport synchronously, so the time covers the query up to the first
        // painted rows. The model may still be loading at that point.
        panel->grid()->viewport()->grab();
        firstRows.append(timer.nsecsElapsed() / 1e6);
        // The loop waits for loading to finish, so the row count covers the whole month before it
        // is compared with the plain read.
        while (panel->recordModel()->isLoading())
            QCoreApplication::processEvents();
        monthRows = panel->recordModel()->rowCount();

        timer.restart();
        const int read = readAllOfMonth(db);
        allAtOnce.append(timer.nsecsElapsed() / 1e6);
        // The times are compared only when both sides read the same rows.
        if (read != monthRows) {
            std::printf("bench_record_query: the panel read %d rows, the plain query %d\n", monthRows, read);
            return 1;
        }
    }
    std::printf("month %s..%s, %d rows\n", qPrintable(monthStart.toString(Qt::ISODate)),
                qPrintable(monthEnd.toString(Qt::ISODate)), monthRows);
    const double firstMs = median(firstRows);
    std::printf("first rows painted: %.1f ms (target <= %.0f ms) %s; reference: every row of the month "
                "at once %.1f ms\n",
                firstMs, firstRowsTargetMs, verdict(firstMs, firstRowsTargetMs), median(allAtOnce));

    // The local filters over the loaded month.
    SmsRecordFilterModel* filter = panel->filterModel();
    // The unfiltered source model is what the plain loop walks.
    const SmsRecordModel* records = panel->recordModel();
    struct FilterCase
    {
        const char* label;
        std::function<void()> apply;
        std::function<bool(const SmsRecord&)> match;
    };
    const QString fragment = QStringLiteral("第4500");
    const QString status = QStringLiteral("发送失败");
    // Each case pairs a panel filter with a predicate that must select the same rows; otherwise
    // the count comparison aborts the run.
    const QList<FilterCase> cases = {
            {"quick search \"第4500\"", [&] { filter->filterBySearchText(fragment); },
             [&](const SmsRecord& r) {
                 // A row matches if the fragment appears, ignoring case, in the name, number or
                 // content.
                 return r.name.contains(fragment, Qt::CaseInsensitive)
                        || r.number.contains(fragment, Qt::CaseInsensitive)
                        || r.content.contains(fragment, Qt::CaseInsensitive);
             }},
            {"status 发送失败", [&] { filter->filterByStatus(status); },
             [&](const SmsRecord& r) { return r.status == status; }},
    };
    for (const FilterCase& c : cases) {
        QList<double> filtered;
        QList<double> loop;
        int shown = 0;
        for (int i = 0; i < runs; ++i) {
            // Each run starts from the unfiltered, painted grid, so the repaint after clearing is
            // not timed.
            filter->clearFilter();
            panel->grid()->viewport()->grab();
            QElapsedTimer timer;
            timer.start();
            c.apply();
            // Painting again puts the filtered grid's repaint inside the timed span.
            panel->grid()->viewport()->grab();
            filtered.append(timer.nsecsElapsed() / 1e6);
            shown = filter->rowCount();

            timer.restart();
            int matches = 0;
            for (int row = 0; row < records->rowCount(); ++row)
                matches += c.match(records->record(row)) ? 1 : 0;
            loop.append(timer.nsecsElapsed() / 1e6);
            if (matches != shown) {
                std::printf("bench_record_query: the filter shows %d rows, the loop finds %d\n", shown,
                            matches);
                return 1;
            }
        }
        const double ms = median(filtered);
        std::printf("filter %s (%d rows): %.1f ms (target <= %.0f ms) %s; reference: plain loop %.1f ms\n",
                    c.label, shown, ms, filterTargetMs, verdict(ms, filterTargetMs), median(loop));
    }
    // This peak reading includes the loaded month and both filter passes.
    const double memoryLoaded = peakMemoryMb();
    filter->clearFilter();

    // Today's page of the SMS monitor: the day's latest 500.
    QList<double> latest;
    QList<double> lastById;
    int latestRows = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // A fresh model each run means no rows carry over from the previous run.
        SmsRecordModel model(db);
        model.run(SmsRecordQuery::latestOfDay(oneDay));
        model.readAll();
        latest.append(timer.nsecsElapsed() / 1e6);
        latestRows = model.rowCount();

        timer.restart();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The reference orders by smsIndex alone and does not restrict to a day. Counting
        // non-empty contents forces each row's value to be read.
        q.exec(QStringLiteral("select smsIndex, SmsTime, Name, PhoneNumber, Status, CommName, SmsContent "
                              "from SmsRecordTable order by smsIndex desc limit 500"));
        int read = 0;
        while (q.next())
            read += q.value(6).toString().isEmpty() ? 0 : 1;
        lastById.append(timer.nsecsElapsed() / 1e6);
    }
    const double latestMs = median(latest);
    std::printf("latest of %s (%d rows): %.1f ms (target <= %.0f ms) %s; reference: the table's last 500 "
                "by id %.1f ms\n",
                qPrintable(oneDay.toString(Qt::ISODate)), latestRows, latestMs, latestOfDayTargetMs,
                verdict(latestMs, latestOfDayTargetMs), median(lastById));

    // Unlike verdict(), the memory check uses a strict limit.
    std::printf("peak memory with the month loaded: %.1f MB (target < %.0f MB) %s; reference: before the "
                "query %.1f MB\n",
                memoryLoaded, memoryTargetMb, memoryLoaded < memoryTargetMb ? "ok" : "OVER", memoryBefore);
    // The panel is destroyed before db and app. The exit code is 0 whatever the verdicts; only the
    // row-count mismatches return 1.
    panel.reset();
    return 0;
}
