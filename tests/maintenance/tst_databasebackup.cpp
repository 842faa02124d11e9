/*
 * Tests DatabaseBackup. First, a copy taken while another thread keeps committing to the live
 * database must be one consistent snapshot. That snapshot must be a private rollback-journal file
 * that replaces an older backup and leaves no side files. Next, each kind of failed copy must
 * leave the old target, the live database and no ".part" file behind. Last, the default backup
 * folder and proposed file name must follow conf.ini. A read-only helper connection queries the
 * files that result.
 */
#include "DatabaseFiles.h"
#include "TestHome.h"
#include "core/AppConfig.h"
#include "db/Database.h"
#include "db/ProgramDatabase.h"
#include "maintenance/DatabaseBackup.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>

class TestDatabaseBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyIsConsistentWhileTheEngineWrites();
    void failedCopyLeavesTheTarget_data();
    void failedCopyLeavesTheTarget();
    void defaultNames_data();
    void defaultNames();
};

namespace {

qint64 scalar(const QString& path, const QString& sql)
{
    // The value stays -1 when the file cannot be opened or the query returns no row. The "ok" from
    // integrity_check maps to 0, so a count of 0 looks the same as a passed check.
    qint64 value = -1;
    {
        // The connection name is fixed, so each call adds it and removes it again before the next
        // call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            value = q.value(0).toString() == QLatin1String("ok") ? 0 : q.value(0).toLongLong();
        // The query is finished and the database closed inside the inner scope, so no handle to
        // "probe" remains when removeDatabase runs.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

} // namespace

void TestDatabaseBackup::copyIsConsistentWhileTheEngineWrites()
{
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("first"));
    const QString live = ProgramDatabase::filePath(home.path());
    // Extra rows give the copy many pages to read while the writer keeps committing.
    DatabaseFiles::addRows(live, 20000);

    // An engine-like writer: one queued SMS per transaction, as fast as it can.
    std::atomic<bool> stop{false};
    std::atomic<qint64> lastCommitted{0};
    std::atomic<int> commits{0};
    // The writer opens its own named connection on its own thread, because a Qt SQL connection may
    // only be used from the thread that created it.
    std::unique_ptr<QThread> writer(QThread::create([&] {
        QString error;
        {
            QSqlDatabase db = Database::open(live, QStringLiteral("writer"), false, &error);
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                    "insert into SmsRecordTable(SmsContent,Status) values('排队','尚未发送')"));
            // The loop ends on the stop flag or on the first failed begin, insert or commit.
            // lastCommitted is set only after a commit succeeds.
            while (!stop && db.isOpen()) {
                if (!db.transaction() || !q.exec())
                    break;
                const qint64 id = q.lastInsertId().toLongLong();
                if (!db.commit())
                    break;
                lastCommitted = id;
                ++commits;
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }));
    writer->start();
    // The copy must not start until the writer has shown it is committing.
    QTRY_VERIFY(commits > 10);

    const QString target = home.filePath(QStringLiteral("backup/calllog_2026-01-02.db"));
    QDir().mkpath(home.filePath(QStringLiteral("backup")));
    // An existing file at the target, so the test checks that the copy replaces it.
    home.writeFile(QStringLiteral("backup/calllog_2026-01-02.db"), "an older backup");
    // Read before the copy starts: every id up to this one was already committed when it began.
    const qint64 committedBefore = lastCommitted;
    const int commitsBefore = commits;
    const QString error = DatabaseBackup::copy(live, target);
    // The writer must still get commits through after the copy returns, so the copy left the live
    // database writable.
    QTRY_VERIFY(commits > commitsBefore + 10);
    stop = true;
    // The thread is stopped and joined first, so its connection is closed before any result is
    // checked.
    writer->wait();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QCOMPARE(scalar(target, QStringLiteral("pragma integrity_check")), 0);
    const qint64 copied = scalar(target, QStringLiteral("select count(*) from SmsRecordTable"));
    // Every row committed before the copy began, and no gap: one consistent state.
    QVERIFY(scalar(target, QStringLiteral("select max(smsIndex) from SmsRecordTable")) >= committedBefore);
    QCOMPARE(scalar(target, QStringLiteral("select max(smsIndex) from SmsRecordTable")), copied);
    // Fewer rows than the live file has at the end, because the writer kept adding rows after the
    // snapshot.
    QVERIFY(copied < scalar(live, QStringLiteral("select count(*) from SmsRecordTable")));
    // A file of its own: no write-ahead log, nobody else's to read, no side file left.
    QFile header(target);
    QVERIFY(header.open(QIODevice::ReadOnly));
    // In the SQLite file format, bytes 18 and 19 are the write and read format versions. A value
    // of 1 in both means rollback journal; WAL would be 2.
    QCOMPARE(header.read(20).mid(18, 2), QByteArray("\x01\x01", 2));
    QCOMPARE(QFile::permissions(target) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    // Only the final file is in the folder: no -wal, -journal or .part sibling.
    QCOMPARE(QDir(home.filePath(QStringLiteral("backup"))).entryList(QDir::Files),
             QStringList{QStringLiteral("calllog_2026-01-02.db")});
}

void TestDatabaseBackup::failedCopyLeavesTheTarget_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("folder missing") << "folder";
    QTest::newRow("source is not a database") << "source";
    QTest::newRow("target is the database itself") << "self";
}

void TestDatabaseBackup::failedCopyLeavesTheTarget()
{
    QFETCH(QString, fault);
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    QString source = ProgramDatabase::filePath(home.path());
    QString target = home.filePath(QStringLiteral("old.db"));
    home.writeFile(QStringLiteral("old.db"), "an older backup");
    if (fault == QLatin1String("folder")) {
        // A target below folders that do not exist.
        target = home.filePath(QStringLiteral("no/such/folder/new.db"));
    } else if (fault == QLatin1String("source")) {
        source = home.filePath(QStringLiteral("notes.txt"));
        // A non-empty file with no SQLite header.
        home.writeFile(QStringLiteral("notes.txt"), QByteArray(8192, 'n'));
    } else {
        // Copying onto the source itself must fail and must leave the source intact; the markers
        // check at the end covers that.
        target = source;
    }
    const QString error = DatabaseBackup::copy(source, target);
    QVERIFY(!error.isEmpty());
    QVERIFY(DatabaseBackup::failureMessage(error).startsWith(QStringLiteral("备份失败：")));
    QFile old(home.filePath(QStringLiteral("old.db")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    // In the "source" case old.db is the target itself, so this shows that a failed copy keeps the
    // file it would have replaced.
    QCOMPARE(old.readAll(), QByteArray("an older backup"));
    // No partial file is left beside whichever target was tried.
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    QCOMPARE(DatabaseFiles::markers(ProgramDatabase::filePath(home.path())),
             QStringList{QStringLiteral("live")});
}

void TestDatabaseBackup::defaultNames_data()
{
    QTest::addColumn<QByteArray>("confIni");
    QTest::addColumn<QString>("folder"); // below the home unless absolute
    QTest::newRow("default") << QByteArray() << "backup";
    QTest::newRow("relative") << QByteArray("[backup]\nfolder=saved/db\n") << "saved/db";
    // The trailing slash of the configured folder is expected to be dropped.
    QTest::newRow("absolute") << QByteArray("[backup]\nfolder=/srv/velmora/\n") << "/srv/velmora";
}

void TestDatabaseBackup::defaultNames()
{
    QFETCH(QByteArray, confIni);
    QFETCH(QString, folder);
    TestHome home;
    home.writeFile(QStringLiteral("conf.ini"), confIni);
    AppConfig config;
    config.setApplicationDirectory(home.path());
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    // An absolute folder is expected as given; any other folder is joined to the home.
    const QString expected = folder.startsWith(u'/') ? folder : home.filePath(folder);
    QCOMPARE(DatabaseBackup::defaultFolder(config), expected);
    // The proposed name is the folder, then "calllog_", the date as zero-padded year-month-day,
    // and ".db".
    QCOMPARE(DatabaseBackup::proposedFilePath(expected, QDate(2026, 3, 5)),
             expected + QStringLiteral("/calllog_2026-03-05.db"));
}

QTEST_GUILESS_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
