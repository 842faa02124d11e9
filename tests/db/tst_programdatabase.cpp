/*
 * Checks how ProgramDatabase opens the database file in a home folder. A missing or empty file is
 * created with the delivered rows and owner-only permissions, while an existing one is reopened
 * with its data intact. A bad file (garbage, truncated, corrupt or read-only) is refused, and
 * neither it nor its folder is touched. One test runs the command-line program as a second process
 * against the same file and checks that the write-ahead log and all later writes survive. Helpers
 * build a small valid SQLite file and list the data folder for before/after comparisons.
 */
#include "CliRun.h"
#include "TestHome.h"
#include "db/DeliveredState.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

namespace {

// A small, sound SQLite file of several pages, written without a journal left behind.
QByteArray smallDatabaseBytes(const QString& scratchPath)
{
    {
        // Uses a dedicated connection name so the default connection is left alone. The inner
        // scope ends before removeDatabase so no handle to the connection remains when it is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(scratchPath);
        if (!db.open())
            return {};
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table t(x text)"));
        q.prepare(QStringLiteral("insert into t(x) values(?)"));
        // Fifty rows of 1000 characters give roughly 50 KB, well over the 16 KiB the refusal test
        // requires, so the file spans several pages.
        for (int i = 0; i < 50; ++i) {
            q.bindValue(0, QString(1000, QLatin1Char('a' + i % 26)));
            q.exec();
        }
        db.close();
    }
    // The file is read only after the connection is gone, so its bytes are complete. If opening
    // failed earlier, the function returns an empty array instead.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    QFile f(scratchPath);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Lists files and folders in the home's data folder without . and .., so leftover journals or
// temporary files show up in comparisons.
QStringList dataFolder(const TestHome& home)
{
    return QDir(home.filePath(QStringLiteral("data")))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestProgramDatabase : public QObject
{
    Q_OBJECT

private:
    // Shared by all data rows of mobilePrefixResolves, so the database is created once and then
    // reopened for each row.
    TestHome m_sharedHome;

private Q_SLOTS:
    // The first open must report creation and leave no group or other read/write bits. The second
    // open must find the inserted row and report no creation. No entry containing ".new" may be
    // left in the data folder.
    void createsDeliveredStateOnce()
    {
        TestHome home;
        QString error;
        bool created = false;
        {
            QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("first"), &error, &created);
            QVERIFY2(db.isOpen(), qPrintable(error));
            QVERIFY(created);
            const QString path = ProgramDatabase::filePath(home.path());
            // All group and other read/write bits; none of them may be set on a new file.
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                    | QFileDevice::ReadOther | QFileDevice::WriteOther;
            QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
            QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("insert into cust_info(cust_id,cust_name) values(1,'kept')")));
            // Closed before reopening under another connection name, so the second open sees the
            // file as written.
            db.close();
        }
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("second"), &error, &created);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QVERIFY(!created);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select cust_name from cust_info where cust_id=1")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
        QCOMPARE(dataFolder(home).filter(QStringLiteral(".new")), QStringList());
    }

    // A zero-byte file counts as missing: it is filled with the delivered state, and created is
    // reported.
    void emptyFileGetsDeliveredState()
    {
        TestHome home;
        home.writeFile(QStringLiteral("data/calllog2.db"), QByteArray());
        QString error;
        bool created = false;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("empty"), &error, &created);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QVERIFY(created);
        QCOMPARE(SysParams::value(db, SysParams::BirthdayReminder), QStringLiteral("1"));
    }

    // Checks a sample of the delivered rows: the single admin user with id 0 and an empty
    // password, the default group -999 with parent -1, parameter types 0 to 6, the templates and
    // reminder switches, and the lookup tables.
    void deliveredRows()
    {
        TestHome home;
        QString error;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("rows"), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QSqlQuery q(db);

        QVERIFY(q.exec(QStringLiteral("select user_id,passwd from Users where user_name='admin'"))
                && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.value(1).toString().isEmpty());
        QVERIFY(!q.next());

        QVERIFY(q.exec(QStringLiteral("select group_name,parent_group from cust_group where group_id=-999"))
                && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("默认分组"));
        QCOMPARE(q.value(1).toInt(), -1);

        for (int type = 0; type <= 6; ++type)
            QVERIFY2(SysParams::exists(db, type), qPrintable(QString::number(type)));
        QCOMPARE(SysParams::value(db, SysParams::BirthdayReminder), QStringLiteral("1"));
        QCOMPARE(SysParams::value(db, SysParams::HolidayReminder), QStringLiteral("1"));
        QVERIFY(SysParams::value(db, SysParams::HolidayTemplate).contains(QStringLiteral("$节日名称$")));
        QVERIFY(!SysParams::value(db, SysParams::BirthdayTemplate).isEmpty());
        const QString general = SysParams::value(db, SysParams::GeneralTemplate1);
        QVERIFY(general.contains(QStringLiteral("$姓名$")) && general.contains(QStringLiteral("$性别$")));
        for (int type = SysParams::GeneralTemplate2; type <= SysParams::GeneralTemplate4; ++type)
            QVERIFY(!SysParams::value(db, type).isEmpty());
        // The upgrades have not run yet.
        QVERIFY(!SysParams::exists(db, SysParams::CustomerFields));
        QVERIFY(!SysParams::exists(db, SysParams::SendingMethod));

        QVERIFY(q.exec(QStringLiteral(
                        "select GROUP_NAME from resource_group where PARENT_GROUP_ID=10 and line_no=1"))
                && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("国庆节"));

        QVERIFY(q.exec(QStringLiteral("select province from area_code where area_code='0591'")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("福建"));
        QVERIFY(q.exec(QStringLiteral("select remark from common_phone where acc_nbr='12315'")) && q.next());
        QVERIFY(q.exec(QStringLiteral(
                        "select count(*) from short_phone where acc_nbr in ('110','119','120')"))
                && q.next());
        QCOMPARE(q.value(0).toInt(), 3);
    }

    // Each prefix is the first seven digits of a mobile number. It must fall inside exactly one
    // na..nb range of citytable.
    void mobilePrefixResolves_data()
    {
        QTest::addColumn<int>("prefix");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("areaCode");
        QTest::addColumn<QString>("carrier");
        QTest::newRow("Beijing mobile") << 1380013 << "北京"
                                        << "北京"
                                        << "010"
                                        << "中国移动";
        QTest::newRow("Fuzhou mobile") << 1390591 << "福建"
                                       << "福州"
                                       << "0591"
                                       << "中国移动";
        QTest::newRow("Hangzhou mobile") << 1350571 << "浙江"
                                         << "杭州"
                                         << "0571"
                                         << "中国移动";
        QTest::newRow("Changzhou telecom") << 1891234 << "江苏"
                                           << "常州"
                                           << "0519"
                                           << "中国电信";
    }
    void mobilePrefixResolves()
    {
        QFETCH(int, prefix);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, areaCode);
        QFETCH(QString, carrier);
        QString error;
        QSqlDatabase db = ProgramDatabase::open(m_sharedHome.path(), QStringLiteral("prefix"), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QSqlQuery q(db);
        // The same named placeholder appears twice and is bound once, so both bounds of the range
        // compare against the same prefix.
        q.prepare(QStringLiteral("select sf,cs,qh,lx from citytable where na<=:n and nb>=:n"));
        q.bindValue(QStringLiteral(":n"), prefix);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), province);
        QCOMPARE(q.value(1).toString(), city);
        QCOMPARE(q.value(2).toString(), areaCode);
        QCOMPARE(q.value(3).toString(), carrier);
        // A second matching row would mean overlapping ranges.
        QVERIFY(!q.next());
    }

    void badFileIsRefusedAndLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("corrupt first page") << "corrupt";
        QTest::newRow("read-only") << "readonly";
    }
    // Every variant starts from a sound file. "garbage" is 8192 'x' bytes, and "truncated" keeps
    // the first half. "corrupt" keeps the first 100 bytes and overwrites bytes 100 to 4095 with
    // 0xff. "readonly" keeps the sound bytes but removes the owner's write permission.
    void badFileIsRefusedAndLeftAlone()
    {
        QFETCH(QString, kind);
        TestHome home;
        const QByteArray sound = smallDatabaseBytes(home.filePath(QStringLiteral("scratch.db")));
        QVERIFY(sound.size() > 16 * 1024);
        QByteArray content;
        if (kind == QLatin1String("garbage"))
            content = QByteArray(8192, 'x');
        else if (kind == QLatin1String("truncated"))
            content = sound.left(sound.size() / 2);
        else if (kind == QLatin1String("corrupt"))
            content = sound.left(100) + QByteArray(4096 - 100, '\xff') + sound.mid(4096);
        else
            content = sound;
        home.writeFile(QStringLiteral("data/calllog2.db"), content);
        const QString path = ProgramDatabase::filePath(home.path());
        if (kind == QLatin1String("readonly"))
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const QStringList before = dataFolder(home);

        QString error;
        // Preset to true so the check below proves a refused open resets it.
        bool created = true;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("bad"), &error, &created);
        QVERIFY(!db.isOpen());
        QVERIFY(!created);
        // The error must name the file's path so the user can find it.
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("无法打开")), qPrintable(error));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes and the folder listing must be unchanged: no rewrite, no replacement file, no
        // leftover journal.
        QVERIFY(f.readAll() == content);
        QCOMPARE(dataFolder(home), before);
    }

    // A second connection of this process (the send thread's beside the windows') must
    // not cost the first one its locks: another process that opens and closes the file
    // meanwhile would then take itself for the last user and delete the write-ahead log
    // under our feet, and whatever this process writes afterwards is lost to everyone else.
    void otherProcessLeavesOurLogAlone()
    {
        // The holder writes a row first, so the write-ahead log exists before the second
        // connection and the other process appear.
        TestHome home;
        const QString path = ProgramDatabase::filePath(home.path());
        QString error;
        QSqlDatabase holder = ProgramDatabase::open(home.path(), QStringLiteral("holder"), &error);
        QVERIFY2(holder.isOpen(), qPrintable(error));
        QSqlQuery q(holder);
        const QString insert =
                QStringLiteral("insert into SmsRecordTable(PhoneNumber,SmsContent) values(?,?)");
        QVERIFY(q.prepare(insert));
        q.addBindValue(QStringLiteral("13900000001"));
        q.addBindValue(QStringLiteral("before"));
        QVERIFY(q.exec());
        QSqlDatabase second = ProgramDatabase::open(home.path(), QStringLiteral("second"), &error);
        QVERIFY2(second.isOpen(), qPrintable(error));

        // CliRun starts the program's command line in a separate process with the same home, and
        // it queues one message into the same file.
        const CliRun queued =
                CliRun::run({QStringLiteral("queue"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                             QStringLiteral("--text"), QStringLiteral("hello")},
                            home.path());
        QVERIFY2(queued.exitCode == 0, qPrintable(queued.err));
        // Checked while both of this process's connections are still open.
        QVERIFY2(QFileInfo::exists(path + QStringLiteral("-wal")), "the other process deleted our log");

        // A write made after the other process has come and gone must reach the file that later
        // processes read.
        QVERIFY(q.prepare(insert));
        q.addBindValue(QStringLiteral("13900000002"));
        q.addBindValue(QStringLiteral("after"));
        QVERIFY(q.exec());
        const CliRun again =
                CliRun::run({QStringLiteral("queue"), QStringLiteral("--to"), QStringLiteral("13800138001"),
                             QStringLiteral("--text"), QStringLiteral("again")},
                            home.path());
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(q.exec(QStringLiteral("select count(*) from SmsRecordTable")) && q.next());
        // Two rows inserted here plus two queued by the two child processes.
        QCOMPARE(q.value(0).toInt(), 4);
        // Releases the active select so the connections can close cleanly.
        q.finish();
        second.close();
        holder.close();

        // What another process finds once everybody has gone.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(path);
        QVERIFY(check.open());
        QSqlQuery c(check);
        QVERIFY(c.exec(QStringLiteral("pragma integrity_check")) && c.next());
        QCOMPARE(c.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(c.exec(QStringLiteral("select count(*) from SmsRecordTable")) && c.next());
        QCOMPARE(c.value(0).toInt(), 4);
    }

    // A folder where the file should be makes the open fail, with the path named in the error.
    void folderInPlaceOfFile()
    {
        TestHome home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/calllog2.db"))));
        QString error;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("folder"), &error);
        QVERIFY(!db.isOpen());
        QVERIFY(error.contains(ProgramDatabase::filePath(home.path())));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProgramDatabase)
#include "tst_programdatabase.moc"
