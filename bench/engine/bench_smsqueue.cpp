// Queues 100 000 SMS through the queue operation into a fresh program database and
// prints the rate. Target: at least 50 000 rows per second.
#include "db/ProgramDatabase.h"
#include "engine/SmsQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir home;
    QString error;
    QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        out << "cannot open database: " << error << '\n';
        return 1;
    }
    // A customer base of realistic size, so the per-line lookup is not free.
    {
        QSqlQuery q(db);
        db.transaction();
        q.prepare(QStringLiteral("insert into cust_info(cust_id, cust_name, sex) values(:id, :name, 0)"));
        QSqlQuery p(db);
        p.prepare(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values(:tel, 1, :id)"));
        for (int i = 1; i <= 20000; ++i) {
            q.bindValue(QStringLiteral(":id"), i);
            q.bindValue(QStringLiteral(":name"), QStringLiteral("客户%1").arg(i));
            q.exec();
            p.bindValue(QStringLiteral(":tel"), QStringLiteral("139%1").arg(i * 5, 8, 10, QLatin1Char('0')));
            p.bindValue(QStringLiteral(":id"), i);
            p.exec();
        }
        db.commit();
    }

    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));

    QElapsedTimer timer;
    timer.start();
    const SmsQueue::Outcome outcome =
            SmsQueue(db).enqueue(lines, QStringLiteral("尊敬的$姓名$，您好！本周六店庆，全场八折。"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double rate = outcome.queued / seconds;
    out << "queued " << outcome.queued << " rows in " << QString::number(seconds, 'f', 3)
        << " s: " << QString::number(rate, 'f', 0) << " rows/s (target >= 50000) "
        << (rate >= 50000 ? "PASS" : "FAIL") << '\n';
    if (!outcome.error.isEmpty())
        out << "error: " << outcome.error << '\n';
    return outcome.error.isEmpty() ? 0 : 1;
}
