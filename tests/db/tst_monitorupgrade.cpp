/*
 * Checks the one-time catalogue upgrade of a program database. Each test opens a fresh database in
 * its own temporary home, runs MonitorUpgrade::run, and inspects the sys_params rows with type ids
 * of -2 and below, the ip_task table and the SmsRecordTable indexes. The service host comes either
 * from an explicit argument or from the process-wide AppConfig, which must be loaded before the
 * run. Reruns must report no steps and add no rows. A step that fails must leave no marker row, so
 * that a later run picks it up again.
 */
#include "TestHome.h"
#include "core/AppConfig.h"
#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"
#include "db/Schema.h"
#include "db/SysParams.h"
#include "util/IniFile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMonitorUpgrade : public QObject
{
    Q_OBJECT

private:
    // Opens or creates the program database under the given connection name. On failure it logs
    // the error and still returns the handle, so callers check isOpen() themselves.
    static QSqlDatabase openFresh(const TestHome& home, const QString& connection = QStringLiteral("monitor"))
    {
        QString error;
        QSqlDatabase db = ProgramDatabase::open(home.path(), connection, &error);
        if (!db.isOpen())
            qWarning() << error;
        return db;
    }

    // Runs the statements in order on a single query and stops at the first one that fails,
    // logging that statement and its error. Returns true only if every statement succeeded; an
    // empty list returns true.
    static bool execAll(const QSqlDatabase& db, const QStringList& statements)
    {
        QSqlQuery q(db);
        for (const QString& sql : statements) {
            if (!q.exec(sql)) {
                qWarning() << sql << q.lastError().text();
                return false;
            }
        }
        return true;
    }

    // Returns the first column of the first row as an int, or -1 if the query fails or yields no
    // row, so a real zero count is never confused with a failure.
    static int count(const QSqlDatabase& db, const QString& sql)
    {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private Q_SLOTS:
    void writesTheCatalogueRows()
    {
        TestHome home;
        QSqlDatabase db = openFresh(home);
        QString error;
        QStringList steps;
        QVERIFY2(MonitorUpgrade::run(db, QStringLiteral("https://gw.example/"), &error, &steps),
                 qPrintable(error));
        // One entry per step performed; the failure test below breaks each of the four steps in
        // turn.
        QCOMPARE(steps.size(), 4);

        QSqlQuery q(db);
        // Ordering by param_id lists the rows in the order they were written; no row of type -10
        // is expected.
        QVERIFY(q.exec(QStringLiteral("select param_type_id,param_name,param_value,remark from sys_params "
                                      "where param_type_id<=-2 order by param_id")));
        const QStringList expected = {
                u"-2|短信发送方式|0|0手机，1移动网关，2电信网关"_s,
                u"-3|webservice地址|https://gw.example/interface/Service.asmx?WSDL|webservice的地址"_s,
                u"-4|wu||"_s,
                u"-5|pw||"_s,
                u"-6|SmsEnd||电信网关短信帐号后缀[]"_s,
                u"-7|建立商务助理任务表||"_s,
                u"-8|网络电话回拨号前缀|125908888|"_s,
                u"-9|电话会议回拨号前缀|1259099|"_s,
                u"-11|webservice地址|https://gw.example/smsservice/Service.asmx?WSDL|webservice的地址"_s,
                u"-12|wu||"_s,
                u"-13|pw||"_s,
                u"-101|手机单条短信计费长度|70|"_s,
                u"-102|小灵通单条短信计费长度|58|"_s,
        };
        // Each row is joined with '|', so a null column shows up as an empty field.
        QStringList actual;
        while (q.next()) {
            actual << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).toString()}
                              .join(QLatin1Char('|'));
        }
        QCOMPARE(actual, expected);
        QVERIFY(Schema::tableExists(db, QStringLiteral("ip_task")));

        // Cleared so that the check below sees only what this second run reports.
        steps.clear();
        QVERIFY2(MonitorUpgrade::run(db, QStringLiteral("https://other.example"), &error, &steps),
                 qPrintable(error));
        QVERIFY(steps.isEmpty());
        QCOMPARE(count(db, QStringLiteral("select count(*) from sys_params where param_type_id<=-2")), 13);

        // A file whose record indexes are gone gets them back, though every step is done.
        const QString smsIndexes = QStringLiteral(
                "select count(*) from sqlite_master where type='index' and tbl_name='SmsRecordTable' "
                "and name in ('idx_sms_time','idx_sms_phone','idx_sms_status')");
        // Removes the three record indexes while every step marker stays in place.
        QVERIFY(execAll(db, {QStringLiteral("drop index idx_sms_time"),
                             QStringLiteral("drop index idx_sms_phone"),
                             QStringLiteral("drop index idx_sms_status")}));
        QCOMPARE(count(db, smsIndexes), 0);
        // The rerun rebuilds the indexes even though every step already has its marker.
        QVERIFY2(MonitorUpgrade::run(db, QStringLiteral("https://other.example"), &error, &steps),
                 qPrintable(error));
        QCOMPARE(count(db, smsIndexes), 3);
    }

    // The first row uses CRLF line endings and sets a host in [Network]. The second has no
    // [Network] section, so the built-in default host is used.
    void hostComesFromTheHomeSettings_data()
    {
        QTest::addColumn<QByteArray>("confIni");
        QTest::addColumn<QString>("address");
        QTest::newRow("configured") << QByteArray("[Network]\r\ndefaulthost=http://10.0.0.7:8080\r\n")
                                    << "http://10.0.0.7:8080/smsservice/Service.asmx?WSDL";
        QTest::newRow("no setting") << QByteArray("[other]\nSkinIndex=1\n")
                                    << "http://sms.velmora.cn/smsservice/Service.asmx?WSDL";
    }
    // Uses the overload without a host, which takes it from the settings. The expected gateway
    // address ends in /smsservice/, unlike the /interface/ path built for type -3.
    void hostComesFromTheHomeSettings()
    {
        QFETCH(QByteArray, confIni);
        QFETCH(QString, address);
        TestHome home;
        home.writeFile(QStringLiteral("conf.ini"), confIni);
        // AppConfig::current() is shared by the whole process, so it must be loaded before the run
        // reads it.
        AppConfig::current().load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
        QSqlDatabase db = openFresh(home);
        QString error;
        QVERIFY2(MonitorUpgrade::run(db, &error), qPrintable(error));
        QCOMPARE(SysParams::value(db, SysParams::SmsServiceAddress), address);
    }

    // The old table holds duplicate (7, 7) and null indexes. They become 1, 2 and 3 in stored
    // order, not time order: "one" (2024-01-03) gets 1. The extra legacy column and its values
    // survive the rebuild.
    void renumbersEveryRecordOfAnOlderTable()
    {
        TestHome home;
        QSqlDatabase db = openFresh(home);
        // An older table: no identity, an extra column, rows stored out of time order.
        QVERIFY(execAll(
                db,
                {
                        QStringLiteral("drop table SmsRecordTable"),
                        QStringLiteral(
                                "create table SmsRecordTable(smsIndex integer, SmsTime text, Name text, "
                                "PhoneNumber text, SmsContent text, Status text, CommName text, client_no "
                                "text, FastSms integer, SmsDeport text, retries integer, legacy text)"),
                        QStringLiteral(
                                "insert into SmsRecordTable values(7,'2024-01-03 "
                                "00:00:00','甲','13800000001','one','发送成功','COM1',null,null,null,0,'a')"),
                        QStringLiteral("insert into SmsRecordTable values(7,'2024-01-01 "
                                       "00:00:00','乙','13800000002','two','尚未发送','COM1',null,1,'"
                                       "20240101120000',2,'b')"),
                        QStringLiteral(
                                "insert into SmsRecordTable values(null,'2024-01-02 "
                                "00:00:00','','13800000003','three','接收','gw',null,null,null,null,null)"),
                }));
        QString error;
        QVERIFY2(MonitorUpgrade::run(db, &error), qPrintable(error));

        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select smsIndex,SmsContent,Status,FastSms,SmsDeport,retries,legacy "
                                      "from SmsRecordTable order by smsIndex")));
        // Nulls in FastSms, SmsDeport and retries come back as empty fields, while stored values
        // such as 0 and 2 are kept.
        const QStringList expected = {u"1|one|发送成功|||0|a"_s, u"2|two|尚未发送|1|20240101120000|2|b"_s,
                                      u"3|three|接收||||"_s};
        QStringList actual;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields << q.value(i).toString();
            actual << fields.join(QLatin1Char('|'));
        }
        QCOMPARE(actual, expected);
        // The sending-method row is present, which shows the rest of the upgrade ran after the
        // table was rebuilt.
        QCOMPARE(SysParams::value(db, SysParams::SendingMethod), QStringLiteral("0"));

        // The new identity goes on after the renumbered rows, and the indexes are back.
        QVERIFY(execAll(db, {QStringLiteral("insert into SmsRecordTable(SmsContent) values('four')")}));
        // The rebuilt identity continues from the highest renumbered value, so the next insert
        // gets 4.
        QCOMPARE(count(db, QStringLiteral("select smsIndex from SmsRecordTable where SmsContent='four'")), 4);
        // Exactly three indexes, which are the same ones the catalogue test drops and expects
        // back.
        QCOMPARE(count(db, QStringLiteral("select count(*) from sqlite_master where type='index' "
                                          "and tbl_name='SmsRecordTable'")),
                 3);
    }

    // Each row breaks one step. marker is the first row type that step writes. breakIt makes the
    // step fail, and repairIt undoes the breakage. rowsBefore follows from the step sizes: types
    // -2..-6 make 5 rows, -7..-9 bring the total to 8, -11..-13 bring it to 11, and -101..-102 to
    // 13.
    void failedStepLeavesNoMarkerAndRunsAgain_data()
    {
        QTest::addColumn<int>("marker");
        QTest::addColumn<QStringList>("breakIt");
        QTest::addColumn<QString>("repairIt");
        QTest::addColumn<int>("rowsBefore"); // rows of the steps done before the failing one
        // Builds a trigger that aborts any insert of the given type id, which fails the step
        // writing that row partway through.
        const auto refuse = [](int type) {
            return QStringList{QStringLiteral("create trigger refuse before insert on sys_params when "
                                              "new.param_type_id=%1 begin select raise(abort,'refused'); end")
                                       .arg(type)};
        };
        // Type -6 is the last row of the first step, so the step's four earlier rows must be
        // rolled back as well, leaving 0.
        QTest::newRow("sending method row refused") << -2 << refuse(-6) << "drop trigger refuse" << 0;
        // A view named ip_task makes creating the task table fail, so only the 5 rows of the first
        // step remain.
        QTest::newRow("task table cannot be created")
                << -7 << QStringList{u"drop table ip_task"_s, u"create view ip_task as select 1 as i_id"_s}
                << "drop view ip_task" << 5;
        QTest::newRow("gateway rows refused") << -11 << refuse(-13) << "drop trigger refuse" << 8;
        QTest::newRow("billing rows refused") << -101 << refuse(-102) << "drop trigger refuse" << 11;
    }
    // A queued record is inserted first, to show that a failed run does not disturb user data.
    void failedStepLeavesNoMarkerAndRunsAgain()
    {
        QFETCH(int, marker);
        QFETCH(QStringList, breakIt);
        QFETCH(QString, repairIt);
        QFETCH(int, rowsBefore);
        TestHome home;
        QSqlDatabase db = openFresh(home);
        QVERIFY(execAll(db, {QStringLiteral("insert into SmsRecordTable(SmsContent) values('kept')")}));
        QVERIFY(execAll(db, breakIt));

        QString error;
        // The failing step must report an error text and must not write its marker row.
        QVERIFY(!MonitorUpgrade::run(db, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!SysParams::exists(db, marker));
        // Steps before the failing one stay done; nothing of the failing step remains.
        QCOMPARE(count(db, QStringLiteral("select count(*) from sys_params where param_type_id<=-2")),
                 rowsBefore);
        QCOMPARE(count(db, QStringLiteral("select count(*) from SmsRecordTable where SmsContent='kept'")), 1);

        // After the repair, a rerun performs the remaining steps and the full 13 rows appear.
        QVERIFY(execAll(db, {repairIt}));
        QStringList steps;
        QVERIFY2(MonitorUpgrade::run(db, &error, &steps), qPrintable(error));
        QVERIFY(!steps.isEmpty());
        QCOMPARE(count(db, QStringLiteral("select count(*) from sys_params where param_type_id<=-2")), 13);
        QVERIFY(Schema::tableExists(db, QStringLiteral("ip_task")));
    }

    void defaultServiceAddress_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "http://h"
                               << "http://h/interface/Service.asmx?WSDL";
        QTest::newRow("trailing slashes") << " http://h:81// "
                                          << "http://h:81/interface/Service.asmx?WSDL";
    }
    void defaultServiceAddress()
    {
        QFETCH(QString, host);
        QFETCH(QString, address);
        // teleServicePath() supplies the /interface/ part of the address, as both expected values
        // show.
        QCOMPARE(MonitorUpgrade::defaultServiceAddress(host, MonitorUpgrade::teleServicePath()), address);
    }
};

// Runs the tests without a GUI application object, since only SQL and files are used.
QTEST_GUILESS_MAIN(TestMonitorUpgrade)
#include "tst_monitorupgrade.moc"
