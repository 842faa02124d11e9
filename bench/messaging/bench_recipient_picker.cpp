// "加入所有客户" of the recipient picker on a large database (made by
// bench_db_makelarge):
//   bench_recipient_picker HOME
// Times the window from the click until every mobile number is listed, with the longest
// stretch between two turns of its event loop (what the user waits for a repaint), next
// to a reference measured in the same run: the same rows read by a bare query into a
// plain list. Targets: <= 2000 ms in all, no stretch over 100 ms. Also shows how long
// choosing the group with the most customers takes to list them.
#include "customers/ui/CustomerGroupTree.h"
#include "db/ProgramDatabase.h"
#include "messaging/RecipientBulkAdd.h"
#include "messaging/RecipientSource.h"
#include "messaging/ui/RecipientPickerDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextStream>

namespace {

constexpr qint64 targetMs = 2000;
constexpr qint64 stretchTargetMs = 100;

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        out << "usage: bench_recipient_picker HOME\n";
        return 2;
    }
    QString error;
    QSqlDatabase db = ProgramDatabase::open(args.at(1), QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        out << "bench_recipient_picker: " << error << '\n';
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    QList<std::pair<QString, QString>> plain;
    {
        std::optional<QSqlQuery> q =
                RecipientSource(db).numbers(RecipientSource::Scope::Everyone, 0, QDate());
        while (q && q->next())
            plain.append({q->value(0).toString(), q->value(1).toString()});
    }
    const qint64 referenceMs = clock.elapsed();
    const qint64 customers = [&db] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("select count(*) from cust_info")) && q.next() ? q.value(0).toLongLong()
                                                                                    : 0;
    }();
    const std::pair<int, int> largestGroup = [&db] {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                    "select group_id, count(*) from cust_info group by group_id order by 2 desc "
                    "limit 1"))
            || !q.next())
            return std::pair(0, 0);
        return std::pair(q.value(0).toInt(), q.value(1).toInt());
    }();

    qint64 total = 0;
    qint64 longestStretch = 0;
    int updates = 0;
    {
        RecipientPickerDialog window(db, 0);
        window.show();
        QCoreApplication::processEvents();
        auto* bulk = window.findChild<RecipientBulkAdd*>();
        QElapsedTimer stretch;
        QObject::connect(bulk, &RecipientBulkAdd::progress, &window, [&] {
            longestStretch = std::max(longestStretch, stretch.restart());
            ++updates;
        });
        qint64 groupMs = -1;
        if (QTreeWidgetItem* group = window.groupTree()->findGroup(largestGroup.first)) {
            clock.restart();
            window.groupTree()->setCurrentItem(group);
            groupMs = clock.elapsed();
        }
        out << "choosing a group of " << largestGroup.second << " customers: " << groupMs << " ms\n";
        clock.restart();
        stretch.start();
        window.findChild<QPushButton*>(QStringLiteral("btnAddAll"))->click();
        while (window.isAdding())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        total = clock.elapsed();
        out << "customers: " << customers << ", numbers listed: " << window.recipients().rowCount() << " (of "
            << plain.size() << " rows)\n";
    }
    out << "reference, bare query into a list: " << referenceMs << " ms\n";
    out << "加入所有客户: " << total << " ms (target <= " << targetMs << " ms), " << updates
        << " progress updates, longest stretch without a repaint " << longestStretch
        << " ms (target <= " << stretchTargetMs << " ms)\n";
    const bool met = total <= targetMs && longestStretch <= stretchTargetMs;
    out << (met ? "target met\n" : "TARGET MISSED\n");
    return met ? 0 : 1;
}
