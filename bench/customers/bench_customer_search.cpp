// Customer search on a large database (made by bench_db_makelarge):
//   bench_customer_search HOME
// For names, number fragments and addresses of every length, also ones that match
// nothing, it times the search dialog's query (the first 100 through the search index)
// against the plain like scan of the same condition, checks that both find the same
// customers, and then times the search frame's first rows for a search that finds every
// customer. Targets: search <= 20 ms, frame first rows <= 150 ms.
#include "customers/CustomerSearch.h"
#include "customers/ui/CustomerResultView.h"
#include "customers/ui/CustomerSearchFrame.h"
#include "db/ProgramDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

namespace {

// Seven runs give an odd count, so the median is the single middle value, the fourth smallest.
constexpr int runs = 7;
constexpr double searchTargetMs = 20;
constexpr double frameTargetMs = 150;

// Takes the list by value, so sorting leaves the caller's list untouched. It picks index size/2:
// for 7 values that is index 3, and for an even count it is the upper of the two middle values.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The statement the search stands for, run as a plain scan.
QList<int> likeScan(const QSqlDatabase& db, const CustomerSearchCriteria& criteria)
{
    // Starting with "1 = 1" lets every added condition be joined with " and ". When all three
    // terms are blank the statement still parses and simply returns the first 100 customers.
    QStringList where{QStringLiteral("1 = 1")};
    QVariantList values;
    // Blank terms, including ones of spaces only, add neither a condition nor a value. patterns
    // must equal the number of ? in condition, because the values are bound by position in the
    // order they appear.
    const auto add = [&](const QString& term, const char* condition, int patterns) {
        if (term.trimmed().isEmpty())
            return;
        where.append(QLatin1String(condition));
        for (int i = 0; i < patterns; ++i)
            values.append(CustomerSearch::likePattern(term.trimmed()));
    };
    // The order of these three calls fixes the bind order: name patterns first, then number, then
    // address. This matches the order of the conditions in the where clause.
    add(criteria.name, "(cust_name like ? escape '\\' or company like ? escape '\\')", 2);
    add(criteria.tel, "cust_id in (select cust_id from cust_phone where Tel like ? escape '\\')", 1);
    add(criteria.addr, "(addr like ? escape '\\' or company_addr like ? escape '\\')", 2);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Ordering by cust_id and stopping at 100 rows makes the result directly comparable with the
    // search's ids, since the comparison below checks order as well as content.
    q.prepare(QStringLiteral("select cust_id from cust_info where ") + where.join(QStringLiteral(" and "))
              + QStringLiteral(" order by cust_id limit 100"));
    for (const QVariant& value : std::as_const(values))
        q.addBindValue(value);
    QList<int> ids;
    // A failed statement yields an empty list. That shows as a mismatch unless the search also
    // found nothing.
    if (q.exec()) {
        while (q.next())
            ids.append(q.value(0).toInt());
    }
    return ids;
}

} // namespace

int main(int argc, char* argv[])
{
    // Set unconditionally, overriding any platform already in the environment, and before
    // QApplication exists, so the frame can be shown and grabbed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        out << "usage: bench_customer_search HOME\n";
        return 2;
    }
    QString error;
    QSqlDatabase db = ProgramDatabase::open(args.at(1), QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        out << "bench_customer_search: " << error << '\n';
        return 1;
    }

    struct Case
    {
        const char* what;
        CustomerSearchCriteria criteria;
    };
    // The no-match cases time the search when nothing qualifies. The "%" and "'" case checks that
    // the search and the plain scan treat LIKE wildcards and quotes the same way.
    const QList<Case> cases = {
            {"name, 1 character", {QStringLiteral("王"), {}, {}}},
            {"name, 2 characters", {QStringLiteral("李娜"), {}, {}}},
            {"name, 3 characters", {QStringLiteral("张秀英"), {}, {}}},
            {"name with digits", {QStringLiteral("伟12"), {}, {}}},
            {"company, 6 characters", {QStringLiteral("软件有限公司"), {}, {}}},
            {"name, no match, 1 character", {QStringLiteral("龘"), {}, {}}},
            {"name, no match, 4 characters", {QStringLiteral("欧阳锋锐"), {}, {}}},
            {"name with % and '", {QStringLiteral("50%'s"), {}, {}}},
            {"number, 1 digit", {{}, QStringLiteral("7"), {}}},
            {"number, 2 digits", {{}, QStringLiteral("86"), {}}},
            {"number, 4 digits", {{}, QStringLiteral("5678"), {}}},
            {"number, 7 digits", {{}, QStringLiteral("1381234"), {}}},
            {"number, 11 digits", {{}, QStringLiteral("13912345678"), {}}},
            {"number, no match", {{}, QStringLiteral("x-"), {}}},
            {"number, no match, 8 digits", {{}, QStringLiteral("99999999"), {}}},
            {"address, 1 character", {{}, {}, QStringLiteral("路")}},
            {"address, 1 character, company address", {{}, {}, QStringLiteral("室")}},
            {"address, 2 characters", {{}, {}, QStringLiteral("福州")}},
            {"address, 5 characters", {{}, {}, QStringLiteral("厦门市中山")}},
            {"address, 9 characters", {{}, {}, QStringLiteral("成都市和平街45号")}},
            {"address, no match, 1 character", {{}, {}, QStringLiteral("龘")}},
            {"address, no match, 6 characters", {{}, {}, QStringLiteral("拉萨市北京路")}},
            {"name and address", {QStringLiteral("王"), {}, QStringLiteral("杭州")}},
            {"name, number and address",
             {QStringLiteral("李"), QStringLiteral("138"), QStringLiteral("北京")}},
    };

    const CustomerSearch search(db);
    bool allWithin = true, allSame = true;
    out << "case\thits\tsearch ms (median of " << runs << ")\tplain like ms\tsame\n";
    for (const Case& c : cases) {
        QList<double> searchTimes, likeTimes;
        QList<int> found, reference;
        // Each run times the search and the plain scan back to back. found and reference are
        // overwritten on every run, so the "same" check compares the last run's results only.
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            const QList<CustomerSearchHit> hits = search.find(c.criteria, CustomerSearch::dialogLimit);
            // nsecsElapsed gives sub-millisecond resolution: 1 234 567 ns becomes 1.234567 ms,
            // printed with two decimals as 1.23.
            searchTimes.append(timer.nsecsElapsed() / 1e6);
            found.clear();
            for (const CustomerSearchHit& hit : hits)
                found.append(hit.customerId);
            timer.restart();
            reference = likeScan(db, c.criteria);
            likeTimes.append(timer.nsecsElapsed() / 1e6);
        }
        const double searchMs = median(searchTimes);
        // QList equality needs the same length and the same ids in the same order.
        const bool same = found == reference;
        // The target applies to each case's median, so a single slow case turns the summary into
        // "NOT every case".
        allWithin = allWithin && searchMs <= searchTargetMs;
        allSame = allSame && same;
        out << c.what << '\t' << found.size() << '\t' << QString::number(searchMs, 'f', 2) << '\t'
            << QString::number(median(likeTimes), 'f', 2) << '\t' << (same ? "yes" : "NO") << '\n';
    }

    QList<double> frameTimes;
    int firstRows = 0;
    for (int run = 0; run < runs; ++run) {
        // A fresh frame each run, so no result loaded in one run carries over into the next.
        CustomerSearchFrame frame(db);
        frame.resize(900, 600);
        frame.show();
        // Lets the show and its first layout and paint finish before the timer starts, so only the
        // search and its repaint are timed.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        frame.runSearch();
        // grab renders the frame synchronously, which forces the first result rows to be painted
        // inside the timed span.
        frame.grab();
        frameTimes.append(timer.nsecsElapsed() / 1e6);
        // Reports the model's row count after the last run, which is the number of rows loaded for
        // display, not the number of customers that match.
        firstRows = frame.resultView()->resultModel()->rowCount();
    }
    const double frameMs = median(frameTimes);
    out << "search frame, every customer: first " << firstRows << " rows painted in "
        << QString::number(frameMs, 'f', 1) << " ms (target <= " << frameTargetMs << ")\n";
    out << "search: " << (allWithin ? "every case" : "NOT every case") << " within " << searchTargetMs
        << " ms; results " << (allSame ? "identical to" : "DIFFERENT from") << " the plain like scan\n";
    // Exits 0 only when every case is within target, every result matched the scan, and the frame
    // median is within its target.
    return allWithin && allSame && frameMs <= frameTargetMs ? 0 : 1;
}
