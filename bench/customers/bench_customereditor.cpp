// Opening the customer editor on a customer with all six pages filled, on a database of
// 100 000 customers:
//   bench_customereditor [--customers N]
// Prints the median and the slowest of 20 openings (made, customer read, shown and
// painted, every page loaded) beside a reference measured in the same run: the editor
// opened the same way on a customer whose pages hold only its numbers and empty
// extended values.
#include "CustomerBenchHome.h"
#include "customers/CustomerFileFolder.h"
#include "customers/ui/CustomerDetailTabs.h"
#include "customers/ui/CustomerEditorDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr qint64 openLimitMs = 50;
constexpr int rounds = 20;

class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

void waitFor(const bool& flag)
{
    QElapsedTimer guard;
    guard.start();
    while (!flag && guard.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <typename Open>
QList<qint64> measure(Open open)
{
    QList<qint64> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        open();
        times.append(timer.elapsed());
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    int customers = 100000;
    const QStringList args = QApplication::arguments();
    const int at = int(args.indexOf(QStringLiteral("--customers")));
    if (at > 0 && at + 1 < args.size())
        customers = args.at(at + 1).toInt();

    QTemporaryDir home;
    QString error;
    QSqlDatabase db = CustomerBenchHome::make(home.path(), QStringLiteral("bench"), customers, &error);
    if (!db.isOpen()) {
        out << "bench_customereditor: " << error << '\n';
        return 1;
    }
    const CustomerFileFolder folder(home.filePath(QStringLiteral("files")));

    const auto open = [&](int customerId) {
        CustomerEditorDialog dialog(db, folder);
        PaintWatch watch;
        dialog.installEventFilter(&watch);
        dialog.openCustomer(customerId);
        CustomerDetailTabs* tabs = dialog.detailTabs();
        tabs->loadExtendedValues();
        tabs->loadFiles();
        tabs->loadBusinessRecords();
        dialog.show();
        waitFor(watch.painted);
    };
    const QList<qint64> editor = measure([&] { open(1); });
    // The reference customer's empty extended values are made at its first opening.
    open(2);
    const QList<qint64> reference = measure([&] { open(2); });

    const qint64 median = editor.at(rounds / 2);
    out << "editor on a customer with six pages, median of " << rounds << ": " << median << " ms, slowest "
        << editor.constLast() << " ms (limit " << openLimitMs << " ms) "
        << (median <= openLimitMs ? "PASS" : "FAIL")
        << "; reference, a customer without files and business records: median " << reference.at(rounds / 2)
        << " ms, slowest " << reference.constLast() << " ms\n";
    return median <= openLimitMs ? 0 : 1;
}
