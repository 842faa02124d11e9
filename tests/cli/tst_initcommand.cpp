/*
 * Each test builds a fresh TestHome and prepares it in one of several ways: left empty, given an
 * older database, given a text file or another program's SQLite file, or paired with a bad path or
 * argument list. It then runs the command through CliRun and checks the exit code, stdout, stderr
 * and data/calllog2.db. verifyUpgraded reopens the result through ProgramDatabase on a named
 * connection of its own. Every test that opens a connection drops its QSqlDatabase handle inside a
 * block before calling removeDatabase.
 */
#include "CliRun.h"
#include "TestHome.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

// Runs the built "velmora-cli init" on a program home and looks at the database it leaves.
class TestInitCommand : public QObject
{
    Q_OBJECT

private:
    // Defaults to the bare init command; the argument test passes its own list, such as init
    // followed by an extra word.
    static CliRun run(const QString& home, const QStringList& args = {QStringLiteral("init")})
    {
        return CliRun::run(args, home);
    }

    // Binds type to the single placeholder in sql and reads the first column of the first row; a
    // failed query and an empty result both give -1, which no expected count equals, so a broken
    // query fails the check instead of matching a default.
    static int count(const QSqlDatabase& db, const QString& sql, int type)
    {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(0, type);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    // Counts sys_params rows of one param_type_id, e.g. rowsOfType(db, -2) must be 1 after an
    // upgrade.
    static int rowsOfType(const QSqlDatabase& db, int type)
    {
        return count(db, QStringLiteral("select count(*) from sys_params where param_type_id=?"), type);
    }

    // What the first start of the desktop program and of the SMS monitor leave.
    static void verifyUpgraded(const QString& home)
    {
        // A name of its own keeps this connection apart from the ones the tests open; the block
        // below ends the handle's life before removeDatabase, which Qt otherwise reports as a
        // connection still in use.
        const QString connection = QStringLiteral("check");
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(home, connection, &error);
            QVERIFY2(db.isOpen(), qPrintable(error));
            // Exact counts also show that a repeated run added no duplicates: 33 field rows, and
            // one row for each of the thirteen negative types below.
            QCOMPARE(rowsOfType(db, SysParams::CustomerFields), 33);
            for (int type : {-2, -3, -4, -5, -6, -7, -8, -9, -11, -12, -13, -101, -102})
                QVERIFY2(rowsOfType(db, type) == 1, qPrintable(QString::number(type)));
            QCOMPARE(SysParams::value(db, SysParams::SendingMethod), QStringLiteral("0"));
            QSqlQuery q(db);
            // These two only prove the tables exist: exec fails on a missing table, and the counts
            // are never read.
            QVERIFY(q.exec(QStringLiteral("select count(*) from ip_task")));
            QVERIFY(q.exec(QStringLiteral("select count(*) from vis_cust")));
            // The admin account must exist as user 0 exactly once.
            QVERIFY(q.exec(
                    QStringLiteral("select count(*) from Users where user_id=0 and user_name='admin'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

private Q_SLOTS:
    // Two runs on one home: the first must create and upgrade, the second only open and report no
    // upgrade, and the exact counts in verifyUpgraded after both show nothing was added the second
    // time.
    void firstRunCreatesSecondRunChangesNothing()
    {
        TestHome home;
        const CliRun first = run(home.path());
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.startsWith(QStringLiteral("created ")), qPrintable(first.out));
        QVERIFY2(first.out.contains(QStringLiteral("upgraded: ")), qPrintable(first.out));
        verifyUpgraded(home.path());

        const CliRun second = run(home.path());
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.out.startsWith(QStringLiteral("opened ")), qPrintable(second.out));
        QVERIFY2(!second.out.contains(QStringLiteral("upgraded: ")), qPrintable(second.out));
        verifyUpgraded(home.path());
    }

    void olderFileIsUpgradedAndKeepsItsRecords()
    {
        TestHome home;
        const QString connection = QStringLiteral("older");
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(home.path(), connection, &error);
            QVERIFY2(db.isOpen(), qPrintable(error));
            QSqlQuery q(db);
            // A file as an earlier version left it: no catalogue rows, no task tables.
            QVERIFY(q.exec(QStringLiteral("delete from sys_params where param_type_id<0")));
            QVERIFY(q.exec(QStringLiteral("drop table if exists vis_cust")));
            QVERIFY(q.exec(QStringLiteral("drop table if exists ip_task")));
            // Two records that differ only in the phone number, so their presence and order can be
            // checked after the upgrade.
            QVERIFY(q.prepare(QStringLiteral("insert into SmsRecordTable(PhoneNumber,SmsContent,Status) "
                                             "values(?,?,?)")));
            for (const char* number : {"13800000001", "13800000002"}) {
                q.addBindValue(QString::fromLatin1(number));
                q.addBindValue(QStringLiteral("你好"));
                q.addBindValue(QStringLiteral("尚未发送"));
                QVERIFY(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);

        // The file already exists, so output must begin with opened, not created.
        const CliRun r = run(home.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("opened ")), qPrintable(r.out));
        verifyUpgraded(home.path());
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(home.path(), connection, &error);
            QSqlQuery q(db);
            // Reading in smsIndex order, the test expects both numbers in insertion order and
            // nothing else.
            QVERIFY(q.exec(
                    QStringLiteral("select smsIndex, PhoneNumber from SmsRecordTable order by smsIndex")));
            QStringList numbers;
            while (q.next())
                numbers << q.value(1).toString();
            QCOMPARE(numbers, (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000002")}));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // The command must fail with exit code 1, name the file on stderr and leave every byte of the
    // text as written.
    void fileThatIsNoDatabaseIsLeftAlone()
    {
        TestHome home;
        const QByteArray garbage("this is not an SQLite database, but somebody's notes\n");
        home.writeFile(QStringLiteral("data/calllog2.db"), garbage);
        const CliRun r = run(home.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("calllog2.db")), qPrintable(r.err));
        QFile file(home.filePath(QStringLiteral("data/calllog2.db")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    // A valid SQLite file with an unrelated notes table must be refused with exit code 1 and the
    // expected message, and left byte for byte unchanged.
    void otherProgramsDatabaseIsNamedAsSuch()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("data/calllog2.db"));
        // Leaves the data folder in place before SQLite opens the path below, since SQLite creates
        // no missing folders.
        home.writeFile(QStringLiteral("data/keep"), "x");
        const QString connection = QStringLiteral("foreign");
        {
            // Opened with the plain QSQLITE driver rather than ProgramDatabase, so none of the
            // program's tables get created.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("create table notes(id integer primary key, body text)")));
            QVERIFY(q.exec(QStringLiteral("insert into notes(body) values('shopping list')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Snapshot taken after the connection is closed, so the comparison covers the whole file,
        // not only its rows.
        const QByteArray before = file.readAll();
        file.close();

        const CliRun r = run(home.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("不是 VelmoraSMS 的数据库")), qPrintable(r.err));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Going by these rows, a home below a plain file must end with exit code 1 and an extra
    // argument with 2.
    void unusableHomeOrArguments_data()
    {
        QTest::addColumn<bool>("homeBelowAFile");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("home below a plain file") << true << QStringList{QStringLiteral("init")} << 1;
        QTest::newRow("extra argument")
                << false << QStringList{QStringLiteral("init"), QStringLiteral("now")} << 2;
    }
    void unusableHomeOrArguments()
    {
        QFETCH(bool, homeBelowAFile);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        TestHome home;
        home.writeFile(QStringLiteral("plain"), "x");
        // The plain file exists in both rows; only the first points the home at plain/home, which
        // cannot become a folder.
        const QString target = homeBelowAFile ? home.filePath(QStringLiteral("plain/home")) : home.path();
        const CliRun r = run(target, args);
        QCOMPARE(r.exitCode, exitCode);
        // Both failures must print only to stderr and must not create the database in the test
        // home.
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("data/calllog2.db"))));
    }
};

// Runs every private slot under a QCoreApplication without GUI; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestInitCommand)
#include "tst_initcommand.moc"
