/*
 * Runs the velmora-cli call, fax, conference and bill commands as separate processes, one data row
 * per case, and checks each run from the outside. For each row the gateway simulator is reset to a
 * single account, a fresh program home is written with its network host pointing at the simulator,
 * and that account is stored as gateway 2 before the row's own setup changes anything. The
 * command's exit code, stdout lines and stderr are then compared with the row. The checks then
 * cover the last request the simulator recorded for one operation and the task rows logged in the
 * home's database.
 */
#include "CliRun.h"
#include "SimulatorThread.h"
#include "TaskRows.h"
#include "TestHome.h"
#include "core/AppConfig.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"
#include "net/GatewaySettings.h"
#include "net/PasswordDigest.h"
#include "util/IniFile.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// Runs after the stored account and the simulator are set up, with the home's database open.
using Setup = std::function<void(GatewaySimulator&, QSqlDatabase&)>;
// Registered so a Setup callback can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Setup)

// velmora-cli call, fax, conference and bill, run as processes against a program home
// whose gateway 2 account is the simulator's.
class TestTeleCommands : public QObject
{
    Q_OBJECT

private:
    // One simulator serves every row: it is started once in initTestCase and reset at the start of
    // each row.
    SimulatorThread m_sim;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start() != 0); }

    // Exit code 0 means success, 1 a refusal or failure reported on stderr, and 2 an argument
    // error whose stderr contains "usage"; no row with a nonzero code expects output or logged
    // tasks.
    void command_data();
    void command();
};

void TestTeleCommands::command_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("exitCode");
    // Each line of the output matches its pattern in full.
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("error");
    // Flags of the task rows found in the database after the run, in table order; an empty list
    // means nothing may be logged.
    QTest::addColumn<QList<int>>("loggedFlags");
    // The value of a parameter of the last request of an operation: "Op.param=value".
    QTest::addColumn<QString>("sent");

    // Leaves the stored account and the simulator as the row starts.
    const Setup none = [](GatewaySimulator&, QSqlDatabase&) {};
    // "{home}" is replaced by the home's path in command() before the command runs, so rows can
    // name files inside a home that does not exist yet.
    const QString faxFile = u"{home}/Config/报价.txt"_s;
    // FAX, then the task id's digits, a tab and the confirmation text; the same line is expected
    // whether the fax is sent now or timed.
    const QString accepted = u"FAX\\d+\\t传真已成功提交！"_s;

    // The dashes and spaces are dropped before sending, so the gateway gets callerid 01058881234,
    // and one task with flag 1 is logged.
    QTest::newRow("call") << QStringList{u"call"_s, u"010-5888 1234"_s, u"139 0013 8000"_s} << none << 0
                          << QStringList{u"CALL\\d+\\t呼叫请求已发送，正在接通电话，请稍候！"_s} << QString()
                          << QList<int>{1} << u"CallTelephone.callerid=01058881234"_s;
    // Disabling the account in the simulator makes the gateway refuse the call: exit 1, no stdout,
    // nothing logged.
    QTest::newRow("call refused") << QStringList{u"call"_s, u"1"_s, u"2"_s}
                                  << Setup([](GatewaySimulator& s, QSqlDatabase&) {
                                         s.setDisabled(u"tele"_s, u"tdemo"_s, true);
                                     })
                                  << 1 << QStringList{} << u"呼叫失败，请检查用户名和密码是否正确！"_s
                                  << QList<int>{} << QString();
    // Clearing the stored user name makes the command stop before contacting the gateway.
    QTest::newRow("call without account")
            << QStringList{u"call"_s, u"1"_s, u"2"_s} << Setup([](GatewaySimulator&, QSqlDatabase& db) {
                   SysParams::setValue(db, GatewaySettings::userType(2), QString());
               })
            << 1 << QStringList{} << u"请输入正确的用户名和密码！"_s << QList<int>{} << QString();
    QTest::newRow("call, one number") << QStringList{u"call"_s, u"1"_s} << none << 2 << QStringList{}
                                      << u"usage"_s << QList<int>{} << QString();

    // A fax without --at is sent at once, so FaxSend carries an empty Starttime.
    QTest::newRow("fax now") << QStringList{u"fax"_s,
                                            u"--subject"_s,
                                            u"报价单"_s,
                                            u"--file"_s,
                                            faxFile,
                                            u"--to"_s,
                                            u"010-5888 0001,0755 8888 0002"_s}
                             << none << 0 << QStringList{accepted} << QString() << QList<int>{2}
                             << u"FaxSend.Starttime="_s;
    // The --at value, given as 14 digits, reaches FaxSend as Starttime unchanged.
    QTest::newRow("fax timed") << QStringList{u"fax"_s,         u"--subject"_s, u"报价单"_s,
                                              u"--file"_s,      faxFile,        u"--to"_s,
                                              u"01058880001"_s, u"--at"_s,      u"20991231120000"_s}
                               << none << 0 << QStringList{accepted} << QString() << QList<int>{2}
                               << u"FaxSend.Starttime=20991231120000"_s;
    QTest::newRow("fax of a missing file")
            << QStringList{u"fax"_s, u"--file"_s, u"{home}/none.doc"_s, u"--to"_s, u"1"_s} << none << 1
            << QStringList{} << u"传真文件不存在"_s << QList<int>{} << QString();
    // The simulator accepts only .doc uploads, so the .txt file is refused at upload.
    QTest::newRow("fax type refused by the gateway")
            << QStringList{u"fax"_s, u"--file"_s, faxFile, u"--to"_s, u"1"_s}
            << Setup([](GatewaySimulator& s, QSqlDatabase&) { s.setUploadTypes({u".doc"_s}); }) << 1
            << QStringList{} << u"文件上传发送失败,原因：文件格式不对！"_s << QList<int>{} << QString();
    // A zero balance makes the gateway refuse the fax itself.
    QTest::newRow("fax refused") << QStringList{u"fax"_s, u"--file"_s, faxFile, u"--to"_s, u"1"_s}
                                 << Setup([](GatewaySimulator& s, QSqlDatabase&) {
                                        s.setBalance(u"tele"_s, u"tdemo"_s, 0);
                                    })
                                 << 1 << QStringList{} << u"发送失败,原因：用户余额不足"_s << QList<int>{}
                                 << QString();
    // --at given as a date with dashes is not accepted and ends as an argument error.
    QTest::newRow("fax at a bad time")
            << QStringList{u"fax"_s, u"--file"_s, faxFile, u"--to"_s, u"1"_s, u"--at"_s, u"2099-12-31"_s}
            << none << 2 << QStringList{} << u"usage"_s << QList<int>{} << QString();

    // The simulator moves every number on with each query: calling, online, hung up.
    QTest::newRow("conference followed to its end")
            << QStringList{u"conference"_s,
                           u"--host"_s,
                           u"010-5888 0000"_s,
                           u"--to"_s,
                           u"13900000001,13900000002,13900000003"_s,
                           u"--poll"_s,
                           u"--interval-ms"_s,
                           u"0"_s}
            << none << 0
            << QStringList{u"CONF\\d+\\t电话会议请求已发送成功，请稍候！"_s,
                           u"13900000001\\t正在呼叫"_s,
                           u"13900000002\\t正在呼叫"_s,
                           u"13900000003\\t正在呼叫"_s,
                           u"13900000001\\t在线"_s,
                           u"13900000002\\t在线"_s,
                           u"13900000003\\t在线"_s,
                           u"13900000001\\t断线"_s,
                           u"13900000002\\t断线"_s,
                           u"13900000003\\t断线"_s,
                           u"会议结束！"_s}
            << QString() << QList<int>{3} << u"AddConfMeeting.callerid=01058880000"_s;
    // Without --poll only the start line is printed, but the conference is still logged with flag
    // 3.
    QTest::newRow("conference without polling")
            << QStringList{u"conference"_s, u"--host"_s, u"1"_s, u"--to"_s, u"2"_s} << none << 0
            << QStringList{u"CONF\\d+\\t电话会议请求已发送成功，请稍候！"_s} << QString() << QList<int>{3}
            << QString();
    QTest::newRow("conference without host") << QStringList{u"conference"_s, u"--to"_s, u"2"_s} << none << 2
                                             << QStringList{} << u"usage"_s << QList<int>{} << QString();

    // Builds one fee record as the simulator stores it; seconds go to HoldTime and fees are in
    // hundredths, so 125 is shown as 1.25 and fl 12 as the rate 0.12.
    const auto fee = [](const QString& time, int flag, int seconds, int hundredths) {
        return QJsonObject{{u"CallerID"_s, u"010"_s},  {u"CalledID"_s, u"139"_s},
                           {u"RecTime"_s, time},       {u"HoldTime"_s, seconds},
                           {u"FeeCode"_s, hundredths}, {u"fl"_s, 12},
                           {u"Flag_ID"_s, flag},       {u"Result"_s, 0}};
    };
    // Only the two May 1 records fall in the range; they are printed newest first, flag 3 as fax
    // and flag 5 as network phone; totals are 61 seconds and 1.25 + 0.10 = 1.35, the balance 1050
    // is shown as 10.5, and the request's end is the day after --to.
    QTest::newRow("bill")
            << QStringList{u"bill"_s, u"--from"_s, u"2026-05-01"_s, u"--to"_s, u"2026-05-01"_s}
            << Setup([fee](GatewaySimulator& s, QSqlDatabase&) {
                   s.addFeeRecord(u"tdemo"_s, fee(u"2026-04-30 23:00:00"_s, 5, 1, 1));
                   s.addFeeRecord(u"tdemo"_s, fee(u"2026-05-01 08:00:00"_s, 5, 61, 125));
                   s.addFeeRecord(u"tdemo"_s, fee(u"2026-05-01 09:00:00"_s, 3, 0, 10));
                   s.addFeeRecord(u"tdemo"_s, fee(u"2026-05-02 00:00:00"_s, 4, 1, 1));
               })
            << 0
            << QStringList{u"2026-05-01 09:00:00\\t010\\t139\\t传真\\t0\\t0\\.1\\t0\\.12"_s,
                           u"2026-05-01 08:00:00\\t010\\t139\\t网络电话\\t61\\t1\\.25\\t0\\.12"_s,
                           u"合计\\t\\t\\t\\t61\\t1\\.35\\t"_s, u"账户余额：10\\.5"_s}
            << QString() << QList<int>{} << u"clientFeeRecordSearch.Endtime=2026-05-02"_s;
    // A day written as d.M.yyyy is an argument error.
    QTest::newRow("bill, bad day") << QStringList{u"bill"_s, u"--from"_s, u"1.5.2026"_s, u"--to"_s,
                                                  u"2026-05-01"_s}
                                   << none << 2 << QStringList{} << u"usage"_s << QList<int>{} << QString();
}

// Prepares the simulator and a home, runs the command, and then checks the process results, the
// recorded request and the logged tasks, in that order.
void TestTeleCommands::command()
{
    QFETCH(QStringList, args);
    QFETCH(Setup, setup);
    QFETCH(int, exitCode);
    QFETCH(QStringList, output);
    QFETCH(QString, error);
    QFETCH(QList<int>, loggedFlags);
    QFETCH(QString, sent);

    GatewaySimulator& sim = m_sim.simulator();
    // Clears accounts, records and recorded requests left by the previous row before the account
    // is added again.
    sim.reset();
    // Account tdemo with password "old" and a balance of 1050, which the bill row expects as 10.5.
    sim.addAccount(u"tele"_s, u"tdemo"_s, u"old"_s, 1050);

    TestHome home;
    // Points the home's network host at the simulator; the same file is also loaded into this
    // process's configuration on the next line.
    home.writeFile(u"conf.ini"_s, "[network]\ndefaultHost=" + m_sim.baseUrl().toUtf8() + "\n");
    home.writeFile(u"Config/报价.txt"_s, "第一页\n");
    AppConfig::current().load(IniFile(home.filePath(u"conf.ini"_s)));
    {
        QString problem;
        QSqlDatabase db = ProgramDatabase::open(home.path(), u"setup"_s, &problem);
        QVERIFY2(db.isOpen(), qPrintable(problem));
        // Must succeed before the gateway 2 user and password are written.
        QVERIFY2(GatewaySettings::ensureAndRead(db, &problem), qPrintable(problem));
        SysParams::setValue(db, GatewaySettings::userType(2), u"tdemo"_s);
        // The stored password is the digest of "old", matching the simulator account, so requests
        // authenticate unless a row's setup changes one side.
        SysParams::setValue(db, GatewaySettings::passwordType(2), PasswordDigest::of(u"old"_s));
        // Runs last, so a row can undo the stored account or change the simulator after the
        // defaults are in place.
        setup(sim, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"setup"_s);

    // Replaces the placeholder in every argument, including the fax file path.
    for (QString& arg : args)
        arg.replace(u"{home}"_s, home.path());
    const CliRun cli = CliRun::run(args, {}, 30000);
    // Prints the command's stderr when the exit code differs, to show why.
    QVERIFY2(cli.exitCode == exitCode, qPrintable(cli.err));
    // Empty parts are skipped, so a trailing newline does not add an extra line to compare.
    const QStringList lines = cli.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), output.size());
    // Each pattern is anchored, so the whole line must match, not just part of it.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(output.at(i)))
                         .match(lines.at(i))
                         .hasMatch(),
                 qPrintable(lines.at(i)));
    if (!error.isEmpty())
        QVERIFY2(cli.err.contains(error), qPrintable(cli.err));

    // "FaxSend.Starttime=" splits into operation FaxSend, parameter Starttime and the expected
    // value "". The loop keeps the value from the last matching request.
    if (!sent.isEmpty()) {
        const QString operation = sent.section(u'.', 0, 0);
        const QString param = sent.section(u'.', 1).section(u'=', 0, 0);
        QVariant value;
        for (const GatewaySimulator::RecordedRequest& r : sim.requests())
            if (r.operation == operation)
                value = r.params.value(param);
        QCOMPARE(value.toString(), sent.section(u'=', 1));
    }

    {
        // A second connection name, opened after the command has finished, reads what the command
        // wrote.
        QSqlDatabase db = ProgramDatabase::open(home.path(), u"check"_s, nullptr);
        QList<int> flags;
        // Each logged row must carry the task id that begins the first output line, so a logged
        // row with no output fails: value(0) is then empty.
        for (const TaskRow& row : taskRows(db)) {
            flags.append(row.flag);
            // The row names the task the command printed.
            QVERIFY(lines.value(0).startsWith(row.taskId + u'\t'));
        }
        QCOMPARE(flags, loggedFlags);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"check"_s);
}

// Runs with a core application only; the commands and the simulator need no GUI.
QTEST_GUILESS_MAIN(TestTeleCommands)
#include "tst_telecommands.moc"
