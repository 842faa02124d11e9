// First start on an empty program home: the database is created in its delivered
// state with all reference data, then both upgrades run. Prints the time of each
// stage in milliseconds; the whole should stay under 1000 ms.
#include "db/MainUpgrade.h"
#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = 5;
    qint64 best = -1;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        QElapsedTimer timer;
        timer.start();
        QString error;
        bool created = false;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("bench"), &error, &created);
        if (!db.isOpen() || !created) {
            out << "failed: " << error << '\n';
            return 1;
        }
        const qint64 createdAt = timer.elapsed();
        if (!MainUpgrade::run(db, &error) || !MonitorUpgrade::run(db, &error)) {
            out << "upgrade failed: " << error << '\n';
            return 1;
        }
        const qint64 total = timer.elapsed();
        db.close();
        out << "run " << run + 1 << ": create " << createdAt << " ms, upgrades " << total - createdAt
            << " ms, first start " << total << " ms\n";
        best = best < 0 ? total : qMin(best, total);
    }
    out << "first start on an empty home: best " << best << " ms (target < 1000 ms)\n";
    return 0;
}
