// Backup and restore of a large program database while an engine-like writer works:
//   bench_backup HOME [--sms N]
// HOME gets a large database from bench_db_makelarge unless it has one (default 1000000
// SMS records). A writer queues SMS and marks queued ones sent, one transaction each,
// for the whole backup. Reports the backup's time, that the copy passes integrity_check
// and holds every row committed before the backup began, and the restore's time.
#include "db/Database.h"
#include "db/ProgramDatabase.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/DatabaseRestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <memory>

namespace {

// What the send thread does to the table: queue one SMS, mark the oldest queued one sent.
class EngineLikeWriter
{
public:
    // The thread starts as soon as the object is built, so commits may begin before the caller's
    // next line; the body runs after every member, including m_stop and the counters, has been
    // initialized, so run() never reads them uninitialized.
    explicit EngineLikeWriter(QString databasePath)
        : m_path(std::move(databasePath))
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    // The destructor joins the thread before the unique_ptr deletes the QThread, so main's early
    // returns leave no running writer. After an explicit stop() it waits on a finished thread,
    // which returns at once.
    ~EngineLikeWriter() { stop(); }

    // The flag is checked only between transactions, so the transaction in progress still commits
    // or rolls back before wait() returns.
    void stop()
    {
        m_stop = true;
        m_thread->wait();
    }
    // This is the smsIndex of the row inserted by the last committed transaction, and 0 until the
    // first commit. Main reads it from its own thread, so the value is atomic.
    qint64 lastCommittedId() const { return m_lastCommitted; }
    int commits() const { return m_commits; }
    QString error() const { return m_error; }

private:
    void run()
    {
        // A connection name is used by one thread only; this one differs from the probe's
        // "bench-probe", so the two never clash.
        const QString name = QStringLiteral("bench-writer");
        {
            QString error;
            // If opening fails, error holds the reason; after the loop, db.isOpen() decides
            // whether to copy it into m_error.
            QSqlDatabase db = Database::open(m_path, name, false, &error);
            QSqlQuery queue(db);
            // Each transaction inserts one queued row with status '尚未发送'.
            queue.prepare(QStringLiteral(
                    "insert into SmsRecordTable(SmsTime,Name,PhoneNumber,SmsContent,Status,"
                    "retries) values(now(),'基准','13800000000','基准测试短信','尚未发送',0)"));
            QSqlQuery send(db);
            // The subquery picks the lowest-index queued row. The insert just before it in the
            // same transaction guarantees at least one exists, so each transaction marks exactly
            // one row, possibly an older queued one from the large database rather than the new
            // row.
            send.prepare(QStringLiteral("update SmsRecordTable set Status='发送成功' where smsIndex=(select "
                                        "min(smsIndex) from SmsRecordTable where Status='尚未发送')"));
            while (!m_stop && db.isOpen()) {
                // On any failure the error texts of the connection and both queries are
                // concatenated. The open transaction is rolled back and the loop ends, so main
                // sees a non-empty error().
                if (!db.transaction() || !queue.exec() || !send.exec()) {
                    m_error = db.lastError().text() + queue.lastError().text() + send.lastError().text();
                    db.rollback();
                    break;
                }
                // The id is taken from the insert before committing, but it is published only
                // after the commit succeeds.
                const qint64 id = queue.lastInsertId().toLongLong();
                if (!db.commit()) {
                    m_error = db.lastError().text();
                    break;
                }
                // Publishing only committed ids is what lets main treat every smsIndex up to this
                // value as written before the backup began.
                m_lastCommitted = id;
                ++m_commits;
            }
            if (!db.isOpen())
                m_error = error;
            // The statements are finished before the connection is closed.
            queue.finish();
            send.finish();
            db.close();
        }
        // This runs outside the block, after db and both queries have been destroyed, because the
        // named connection must not still be in use when it is removed.
        QSqlDatabase::removeDatabase(name);
    }

    QString m_path;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_lastCommitted{0};
    std::atomic<int> m_commits{0};
    QString m_error;
};

// Opens a fresh read-only SQLite connection to path and returns column 0 of the first row as an
// integer. It returns -1 if opening, executing or fetching fails. text receives the same value as
// a string; for integrity_check that is "ok", whose integer value is 0. The connection is removed
// on every call, so nothing stays open on the files between steps.
qint64 count(const QString& path, const QString& sql, QString* text = nullptr)
{
    qint64 value = -1;
    const QString name = QStringLiteral("bench-probe");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next()) {
            value = q.value(0).toLongLong();
            if (text)
                *text = q.value(0).toString();
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Accepts exactly HOME, or HOME --sms N; for example "bench_backup /tmp/h --sms 5000" gives
    // three arguments. Any other count prints usage and exits with 2.
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString sms = QStringLiteral("1000000");
    if (args.size() == 3 && args.at(1) == QLatin1String("--sms"))
        sms = args.at(2);
    else if (args.size() != 1) {
        err << "usage: bench_backup HOME [--sms N]\n";
        return 2;
    }
    const QString home = QDir(args.constFirst()).absolutePath();
    QDir().mkpath(home);
    const QString live = ProgramDatabase::filePath(home);
    // An existing database is reused, so later runs skip the build; N matters only when the
    // database is made here.
    if (!QFile::exists(live)) {
        QElapsedTimer making;
        making.start();
        const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_db_makelarge");
        // execute() blocks until the maker ends. A non-zero exit code, or a failure to start it,
        // aborts with 1.
        if (QProcess::execute(maker, {home, QStringLiteral("--sms"), sms}) != 0) {
            err << "bench_backup: " << maker << " failed\n";
            return 1;
        }
        out << "made the large database in " << making.elapsed() << " ms\n";
    }
    // The size is in whole MB by integer division; for example, 1572864 bytes prints 1.
    out << "database: " << QFileInfo(live).size() / (1024 * 1024) << " MB, "
        << count(live, QStringLiteral("select count(*) from SmsRecordTable")) << " SMS records\n";

    const QString backup = home + QStringLiteral("/backup/calllog_bench.db");
    QDir().mkpath(home + QStringLiteral("/backup"));
    // A previous copy is deleted, so the size printed below is this run's.
    QFile::remove(backup);

    EngineLikeWriter writer(live);
    // Waits for 10 commits so the backup runs against an active writer and committedBefore is
    // above 0. It stops waiting if the writer fails, which would otherwise spin forever.
    while (writer.commits() < 10 && writer.error().isEmpty())
        QThread::msleep(1);
    // This snapshot is taken just before timing starts; rows with smsIndex up to it were committed
    // before the copy began.
    const qint64 committedBefore = writer.lastCommittedId();
    const int commitsBefore = writer.commits();
    QElapsedTimer timer;
    timer.start();
    // An empty string means the copy succeeded.
    const QString error = DatabaseBackup::copy(live, backup);
    const qint64 backupMs = timer.elapsed();
    // The writer is stopped only after the time is read, so it ran for the whole copy.
    writer.stop();
    if (!error.isEmpty() || !writer.error().isEmpty()) {
        err << "bench_backup: " << error << writer.error() << '\n';
        return 1;
    }
    out << "backup: " << backupMs << " ms, " << QFileInfo(backup).size() / (1024 * 1024)
        << " MB; the writer committed " << writer.commits() - commitsBefore << " transactions meanwhile\n";

    timer.restart();
    QString integrity;
    // Only the text result is used; for a sound file it is "ok".
    count(backup, QStringLiteral("pragma integrity_check"), &integrity);
    out << "integrity_check of the copy: " << integrity << " (" << timer.elapsed() << " ms)\n";
    // The writer only inserts higher ids and updates Status, and it has stopped by now, so this
    // count in the live file is stable.
    const QString upTo = QStringLiteral(" from SmsRecordTable where smsIndex <= %1").arg(committedBefore);
    const qint64 inLive = count(live, QStringLiteral("select count(*)") + upTo);
    const qint64 inCopy = count(backup, QStringLiteral("select count(*)") + upTo);
    // Requiring inLive > 0 keeps two failed probes, both -1, from counting as complete.
    const bool complete = inLive == inCopy && inLive > 0;
    out << "rows committed before the backup began: " << inLive << ", in the copy: " << inCopy
        << (complete ? " (all present)\n" : " (MISSING ROWS)\n");

    timer.restart();
    const DatabaseRestore::Result restored = DatabaseRestore::restore(home, backup);
    const qint64 restoreMs = timer.elapsed();
    if (restored.outcome != DatabaseRestore::Outcome::Restored) {
        err << "bench_backup: " << restored.message() << ' ' << restored.reason << '\n';
        return 1;
    }
    out << "restore (check, keep the previous database, write the backup in): " << restoreMs << " ms\n";
    // Restore failure has already exited; here both the integrity result and the row check must
    // pass for exit code 0.
    return integrity == QLatin1String("ok") && complete ? 0 : 1;
}
