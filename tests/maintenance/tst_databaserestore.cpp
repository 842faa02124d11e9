/*
 * Tests DatabaseRestore::restore on a program home with a live database. HookCalls counts the stop
 * and resume callbacks, so each test can check when the program was paused. A valid older backup
 * must replace the live file, keep the previous one at beforeRestorePath and remain upgradable and
 * loggable-into. An invalid choice must be rejected before any stop. Failures after the stop must
 * resume the program and keep the live data. backupFiles must list only regular files ending in
 * .db, in any letter case, sorted.
 */
#include "DatabaseFiles.h"
#include "TestHome.h"
#include "auth/LoginController.h"
#include "db/Database.h"
#include "db/MainUpgrade.h"
#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"
#include "maintenance/DatabaseRestore.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// What a restore did to the program around it.
struct HookCalls
{
    int stops = 0;
    int resumes = 0;
    DatabaseRestore::Hooks hooks()
    {
        // Aggregate order: the first callback counts stops and the second counts resumes. Both
        // capture this, so the HookCalls object must outlive the restore call.
        return {[this] { ++stops; }, [this] { ++resumes; }};
    }
};

class TestDatabaseRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupReplacesTheLiveDatabase();
    void invalidFileChangesNothing_data();
    void invalidFileChangesNothing();
    void failureAfterTheStopKeepsTheLiveDatabase_data();
    void failureAfterTheStopKeepsTheLiveDatabase();
    void listShowsOnlyBackupFiles();
};

void TestDatabaseRestore::backupReplacesTheLiveDatabase()
{
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    const QString live = ProgramDatabase::filePath(home.path());
    // A stale file at the before-restore path, so the test checks that it is replaced by the
    // current live database.
    DatabaseFiles::create(DatabaseRestore::beforeRestorePath(home.path()), QStringLiteral("stale"));
    // A backup of an older installation: no upgrades, the password still in plain text.
    const QString backup = home.filePath(QStringLiteral("backup/calllog_2026-01-02.db"));
    QDir().mkpath(home.filePath(QStringLiteral("backup")));
    DatabaseFiles::create(backup, QStringLiteral("backup"), QStringLiteral("secret"));
    // A connection of the program that stays open throughout sees the restored data.
    {
        QString error;
        // The handle goes out of scope, but the named connection stays open in Qt's registry until
        // removeDatabase is called.
        QSqlDatabase open = ProgramDatabase::open(home.path(), QStringLiteral("connData"), &error);
        QVERIFY2(open.isOpen(), qPrintable(error));
    }

    HookCalls calls;
    const DatabaseRestore::Result result = DatabaseRestore::restore(home.path(), backup, calls.hooks());
    QCOMPARE(result.outcome, DatabaseRestore::Outcome::Restored);
    QCOMPARE(result.message(), QStringLiteral("恢复成功,程序将关闭, 请重新运行该程序！"));
    QCOMPARE(calls.stops, 1);
    // A successful restore leaves the program stopped: resume is not called.
    QCOMPARE(calls.resumes, 0);
    QCOMPARE(DatabaseFiles::markers(live), QStringList{QStringLiteral("backup")});
    QCOMPARE(DatabaseFiles::markers(DatabaseRestore::beforeRestorePath(home.path())),
             QStringList{QStringLiteral("live")});
    // The chosen backup itself is left unchanged.
    QCOMPARE(DatabaseFiles::markers(backup), QStringList{QStringLiteral("backup")});
    QCOMPARE(QFile::permissions(live) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());

    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("connData"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select SmsContent from SmsRecordTable")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("backup"));
        q.finish();
        // The next start upgrades the older file, and its plain-text password still logs in.
        QString error;
        // The upgrades run on the restored older file, Main first and then Monitor, before the
        // login attempt.
        QVERIFY2(MainUpgrade::run(db, &error), qPrintable(error));
        QVERIFY2(MonitorUpgrade::run(db, &error), qPrintable(error));
        IniFile conf(home.filePath(QStringLiteral("conf.ini")));
        LoginController login(db, conf);
        QCOMPARE(login.submit(QStringLiteral("admin"), QStringLiteral("secret"), false),
                 LoginController::Outcome::LoggedIn);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("connData"));
}

void TestDatabaseRestore::invalidFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("another program's database") << "foreign";
    QTest::newRow("damaged database") << "damaged";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("the live database itself") << "live";
}

void TestDatabaseRestore::invalidFileChangesNothing()
{
    QFETCH(QString, kind);
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    const QString live = ProgramDatabase::filePath(home.path());
    QString chosen = home.filePath(QStringLiteral("chosen.db"));
    if (kind == QLatin1String("text")) {
        // Text whose first bytes are not the SQLite header.
        home.writeFile(QStringLiteral("chosen.db"), "Standard Jet DB, not SQLite\n");
    } else if (kind == QLatin1String("empty")) {
        home.writeFile(QStringLiteral("chosen.db"), {});
    } else if (kind == QLatin1String("foreign")) {
        // The same table names as the program's database but different columns, so table names
        // alone do not make a valid backup.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(chosen);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table SmsRecordTable(x)")));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table Users(x)")));
        db.close();
        // The handle is reset before removeDatabase, so no reference to the connection remains.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    } else if (kind == QLatin1String("damaged")) {
        DatabaseFiles::create(chosen, QStringLiteral("backup"));
        DatabaseFiles::addRows(chosen, 2000);
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Garbage over the middle pages; the header stays readable.
        file.seek(file.size() / 2);
        file.write(QByteArray(3 * 4096, '\x5a'));
        file.close();
    } else if (kind == QLatin1String("missing")) {
        chosen = home.filePath(QStringLiteral("gone.db"));
    } else {
        // Choosing the live file itself also counts as an invalid backup.
        chosen = live;
    }

    HookCalls calls;
    const DatabaseRestore::Result result = DatabaseRestore::restore(home.path(), chosen, calls.hooks());
    QCOMPARE(result.outcome, DatabaseRestore::Outcome::InvalidFile);
    QCOMPARE(result.message(), QStringLiteral("恢复失败，所选文件不是有效的备份文件！"));
    QVERIFY(!result.reason.isEmpty());
    // Validation happens before the program is stopped, and no before-restore copy is made.
    QCOMPARE(calls.stops, 0);
    QCOMPARE(DatabaseFiles::markers(live), QStringList{QStringLiteral("live")});
    QVERIFY(!QFile::exists(DatabaseRestore::beforeRestorePath(home.path())));
}

void TestDatabaseRestore::failureAfterTheStopKeepsTheLiveDatabase_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("previous database cannot be kept") << "kept";
    QTest::newRow("another process writes") << "busy";
    QTest::newRow("backup of another page size") << "pagesize";
}

void TestDatabaseRestore::failureAfterTheStopKeepsTheLiveDatabase()
{
    QFETCH(QString, fault);
    TestHome home;
    DatabaseFiles::createLive(home.path(), QStringLiteral("live"));
    const QString live = ProgramDatabase::filePath(home.path());
    const QString backup = home.filePath(QStringLiteral("chosen.db"));
    DatabaseFiles::create(backup, QStringLiteral("backup"), {},
                          fault == QLatin1String("pagesize") ? 8192 : 0);
    if (fault == QLatin1String("kept"))
        QVERIFY(QDir().mkpath(DatabaseRestore::beforeRestorePath(home.path())
                              + QStringLiteral("/in-the-way")));
    const QString holder = QStringLiteral("holder");
    if (fault == QLatin1String("busy")) {
        QString error;
        QSqlDatabase db = Database::open(live, holder, false, &error);
        // begin immediate takes SQLite's write lock; the pending insert keeps it held while
        // restore runs.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("begin immediate")));
        QVERIFY(QSqlQuery(db).exec(
                QStringLiteral("insert into SmsRecordTable(SmsContent) values('uncommitted')")));
    }

    HookCalls calls;
    const DatabaseRestore::Result result =
            DatabaseRestore::restore(home.path(), backup, calls.hooks(), /*busyTimeoutMs=*/0);
    QCOMPARE(result.outcome, DatabaseRestore::Outcome::Failed);
    QVERIFY(result.message().startsWith(QStringLiteral("恢复失败，请重新进行恢复操作！")));
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(calls.stops, 1);
    // Each failure after the stop resumes exactly once.
    QCOMPARE(calls.resumes, 1);
    // Only the "busy" row registers holder. Rolling back discards the insert and releases the lock
    // before the live file is read.
    if (QSqlDatabase::contains(holder)) {
        {
            QSqlDatabase db = QSqlDatabase::database(holder);
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("rollback")));
            db.close();
        }
        QSqlDatabase::removeDatabase(holder);
    }
    QCOMPARE(DatabaseFiles::markers(live), QStringList{QStringLiteral("live")});
}

void TestDatabaseRestore::listShowsOnlyBackupFiles()
{
    TestHome home;
    for (const char* name : {"b.db", "a.db", "c.mdb", "d.db.part", "e.DB", "notes.txt"})
        home.writeFile(QStringLiteral("backups/") + QLatin1String(name), "x");
    QDir().mkpath(home.filePath(QStringLiteral("backups/folder.db")));
    // Expected: c.mdb, d.db.part and notes.txt are skipped, and so is the folder named folder.db.
    // e.DB is kept, so the suffix match ignores letter case. The result is sorted.
    QCOMPARE(DatabaseRestore::backupFiles(home.filePath(QStringLiteral("backups"))),
             (QStringList{QStringLiteral("a.db"), QStringLiteral("b.db"), QStringLiteral("e.DB")}));
}

QTEST_GUILESS_MAIN(TestDatabaseRestore)
#include "tst_databaserestore.moc"
