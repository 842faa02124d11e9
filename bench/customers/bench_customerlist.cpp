// The customer list window on a group of 100 000 customers (300 000 numbers):
//   bench_customerlist [--customers N]
// Prints the time from making the window to the first paint of the group's rows and the
// memory the window takes, beside a reference measured in the same run: the same rows
// read all at once into a plain query model.
#include "CustomerBenchHome.h"
#include "customers/CustomerFileFolder.h"
#include "customers/ui/CustomerGroupTree.h"
#include "customers/ui/CustomerListWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int firstPaintLimitMs = 300;
constexpr double memoryLimitMb = 200;

// Notes the first paint of a widget.
class PaintWatch : public QObject
{
public:
    // Set on the first paint and never reset, so each view being timed needs its own watch.
    bool painted = false;

protected:
    // Passing the event on to the base filter, which does not consume it, lets the paint still
    // reach the watched widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The flag is taken by reference so the loop sees the filter's change. Events are processed in
// slices of at most 5 ms. After 30 s it returns even if nothing was painted, and the measured time
// then shows roughly that wait.
void waitFor(const bool& flag)
{
    QElapsedTimer guard;
    guard.start();
    while (!flag && guard.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString mb(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" MB");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    int customers = 100000;
    const QStringList args = QApplication::arguments();
    // Index 0 is the program itself, so a match must be at index 1 or later and be followed by a
    // value. A value that is not a number converts to 0, and make then still produces one
    // customer.
    const int at = int(args.indexOf(QStringLiteral("--customers")));
    if (at > 0 && at + 1 < args.size())
        customers = args.at(at + 1).toInt();

    QTemporaryDir home;
    QString error;
    QElapsedTimer timer;
    timer.start();
    QSqlDatabase db = CustomerBenchHome::make(home.path(), QStringLiteral("bench"), customers, &error);
    if (!db.isOpen()) {
        out << "bench_customerlist: " << error << '\n';
        return 1;
    }
    out << "made " << customers << " customers in one group, " << 3 * customers << " numbers in "
        << timer.elapsed() << " ms\n";
    out.flush();

    // Taken after the database is built, so the figure printed as "before the window" includes the
    // connection and the generated data.
    const double baseline = CustomerBenchHome::residentMegabytes();
    timer.restart();
    auto* window = new CustomerListWindow(db, CustomerFileFolder(home.filePath(QStringLiteral("files"))));
    window->resize(1280, 800);
    PaintWatch watch;
    // The filter goes on the viewport because that is where the table rows are painted. A paint of
    // the window frame alone does not count.
    window->listView()->viewport()->installEventFilter(&watch);
    window->show();
    // Selecting the bench group is what makes the window load that group's rows. The time to first
    // paint covers constructing the window as well as that load.
    window->groupTree()->setCurrentItem(window->groupTree()->findGroup(CustomerBenchHome::benchGroup));
    waitFor(watch.painted);
    const qint64 firstPaint = timer.elapsed();
    const int shownCount = window->listModel()->totalCount();

    // Scrolling a few pages reads a few batches, never the whole group.
    QScrollBar* bar = window->listView()->verticalScrollBar();
    // Each jump to the bottom, followed by event processing, lets the list read its next batch of
    // rows. loadedRows then shows how many of the group's rows 20 jumps actually read.
    for (int page = 0; page < 20; ++page) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    const int loadedRows = window->listModel()->rowCount();
    const double windowRss = CustomerBenchHome::residentMegabytes();
    // getrusage reports the high-water mark of the whole process so far, so this peak also covers
    // building the database, not only the window.
    const double windowPeak = CustomerBenchHome::peakMegabytes();
    // The window is deleted before the reference is built, so the reference's resident figure does
    // not also hold the window's rows.
    delete window;

    timer.restart();
    QSqlQueryModel eager;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select cust_id, cust_name, sex, company, company_addr, addr from cust_info "
                                 "where group_id=:group order by cust_id"));
    query.bindValue(QStringLiteral(":group"), CustomerBenchHome::benchGroup);
    query.exec();
    eager.setQuery(std::move(query));
    // Fetching every batch before the view is shown makes this reference pay for reading all rows
    // of the group up front.
    while (eager.canFetchMore())
        eager.fetchMore();
    QTableView eagerView;
    eagerView.setModel(&eager);
    eagerView.resize(1280, 800);
    PaintWatch eagerWatch;
    eagerView.viewport()->installEventFilter(&eagerWatch);
    eagerView.show();
    waitFor(eagerWatch.painted);
    const qint64 eagerPaint = timer.elapsed();
    const double eagerRss = CustomerBenchHome::residentMegabytes();

    out << "group of " << shownCount << " customers, first paint: " << firstPaint << " ms (limit "
        << firstPaintLimitMs << " ms) " << (firstPaint <= firstPaintLimitMs ? "PASS" : "FAIL")
        << "; reference, all rows read at once: " << eagerPaint << " ms, " << eager.rowCount() << " rows\n";
    out << "after scrolling 20 pages: " << loadedRows << " rows read\n";
    out << "resident memory with the window: " << mb(windowRss) << ", peak " << mb(windowPeak) << " (limit "
        << mb(memoryLimitMb) << ") " << (windowPeak < memoryLimitMb ? "PASS" : "FAIL")
        << "; before the window " << mb(baseline) << "; reference with all rows read: " << mb(eagerRss)
        << '\n';
    // Fails on either limit. The memory check is strict (<), while the paint check allows
    // equality.
    return firstPaint <= firstPaintLimitMs && windowPeak < memoryLimitMb ? 0 : 1;
}
