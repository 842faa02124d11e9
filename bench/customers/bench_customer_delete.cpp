// Deleting 1000 customers with every dependent row, as the customer list window's
// delete does, on a copy of a large database (made by bench_db_makelarge):
//   bench_customer_delete HOME
// The copy is made in a temporary folder, so HOME stays as it was. Target: <= 1000 ms.
#include "customers/CustomerStore.h"
#include "db/ProgramDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        out << "usage: bench_customer_delete HOME\n";
        return 2;
    }
    constexpr int count = 1000;
    constexpr qint64 targetMs = 1000;
    QTemporaryDir copy;
    QDir().mkpath(copy.filePath(QStringLiteral("data")));
    {
        // Settle the write-ahead log into the file first, so the copy is complete.
        QString error;
        QSqlDatabase db = ProgramDatabase::open(args.at(1), QStringLiteral("source"), &error);
        if (!db.isOpen()) {
            out << "bench_customer_delete: " << error << '\n';
            return 1;
        }
        QSqlQuery(db).exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("source"));
    if (!QFile::copy(ProgramDatabase::filePath(args.at(1)), ProgramDatabase::filePath(copy.path()))) {
        out << "bench_customer_delete: cannot copy the database\n";
        return 1;
    }
    QString error;
    QSqlDatabase db = ProgramDatabase::open(copy.path(), QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        out << "bench_customer_delete: " << error << '\n';
        return 1;
    }
    // A selection as a user makes it: every 50th customer.
    QList<int> ids;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select cust_id from cust_info order by cust_id"));
    for (int row = 0; q.next() && ids.size() < count; ++row) {
        if (row % 50 == 0)
            ids.append(q.value(0).toInt());
    }
    q.finish();
    QSqlQuery rows(db);
    rows.exec(QStringLiteral("select (select count(*) from cust_phone) + (select count(*) from busi_info)"));
    rows.next();
    const int before = rows.value(0).toInt();
    rows.finish();

    CustomerStore store(db, copy.filePath(QStringLiteral("files")));
    QElapsedTimer timer;
    timer.start();
    const bool ok = store.deleteCustomers(ids);
    const qint64 elapsed = timer.elapsed();
    if (!ok) {
        out << "bench_customer_delete: " << store.lastError() << '\n';
        return 1;
    }
    rows.exec(QStringLiteral("select (select count(*) from cust_phone) + (select count(*) from busi_info)"));
    rows.next();
    out << "deleted " << ids.size() << " customers (" << before - rows.value(0).toInt()
        << " number and business rows with them) in " << elapsed << " ms (target <= " << targetMs << ")\n";
    return elapsed <= targetMs ? 0 : 1;
}
