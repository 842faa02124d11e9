/*
 * Runs the command-line program's gateway command as a separate process against a program home
 * whose database holds both gateway accounts. It checks the exit code, standard output, standard
 * error and the password digest left stored. command builds that home for each data row and lets
 * the row's Setup lambda add faults, queue messages or blank settings. It then runs the command
 * with scripted standard input. Two more tests cover --password-stdin with no input and a receive
 * that must store its messages before printing them.
 */
#include "CliRun.h"
#include "SimulatorThread.h"
#include "TestHome.h"
#include "core/AppConfig.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"
#include "net/GatewaySettings.h"
#include "net/PasswordDigest.h"
#include "util/IniFile.h"

#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// Runs after the stored account and the simulator are set up, with the home's database open.
using Setup = std::function<void(GatewaySimulator&, QSqlDatabase&)>;
// Registers the lambda type so it can be a QTest data column.
Q_DECLARE_METATYPE(Setup)

// velmora-cli gateway, run as a process against the program home's stored settings.
class TestGatewayCommand : public QObject
{
    Q_OBJECT

private:
    // One simulator serves all rows; command resets it for each row.
    SimulatorThread m_sim;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start() != 0); }

    void command_data();
    void command();
    void passwordStdinNeedsInput();
    void receiveStoresBeforePrinting();
};

void TestGatewayCommand::command_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("storedDigest");

    // Rows that use none keep the database and simulator just as command set them up.
    const Setup none = [](GatewaySimulator&, QSqlDatabase&) {};
    const QString oldDigest = PasswordDigest::of(u"old"_s);
    // Here gateway 1's account holds 1575 and gateway 2's holds 1050, so balance 1 prints '15.75'
    // and balance 2 prints '10.5'.
    QTest::newRow("balance 1") << QStringList{u"balance"_s, u"1"_s} << none << 0 << QStringList{u"15.75"_s}
                               << QString() << oldDigest;
    QTest::newRow("balance 2") << QStringList{u"balance"_s, u"2"_s} << none << 0 << QStringList{u"10.5"_s}
                               << QString() << oldDigest;
    // The newer message is printed first. The tab inside 第一\t行 becomes a space, so each line keeps
    // three tab-separated fields: number, time and text.
    QTest::newRow("receive") << QStringList{u"receive"_s} << Setup([](GatewaySimulator& s, QSqlDatabase&) {
        s.queueIncoming(u"demo"_s, u"13800138000"_s, u"第一\t行"_s, u"2026-12-01 10:00:00"_s);
        s.queueIncoming(u"demo"_s, u"13800138001"_s, u"second"_s, u"2026-12-01 10:01:00"_s);
    }) << 0
                             << QStringList{u"13800138001\t2026-12-01 10:01:00\tsecond"_s,
                                            u"13800138000\t2026-12-01 10:00:00\t第一 行"_s}
                             << QString() << oldDigest;
    QTest::newRow("password changed")
            << QStringList{u"password"_s, u"1"_s, u"old"_s, u"new"_s} << none << 0
            << QStringList{u"密码修改成功"_s} << QString() << PasswordDigest::of(u"new"_s);
    // A refused change exits with 1 and keeps the old digest. Gateways 1 and 2 report a refusal
    // with different messages.
    QTest::newRow("password refused")
            << QStringList{u"password"_s, u"1"_s, u"bad"_s, u"new"_s} << none << 1 << QStringList{}
            << u"密码修改失败，旧密码输入有误或者新密码不符合要求！"_s << oldDigest;
    QTest::newRow("password 2 wrong old")
            << QStringList{u"password"_s, u"2"_s, u"bad"_s, u"new"_s} << none << 1 << QStringList{}
            << u"旧密码输入有错误，修改失败！"_s << oldDigest;
    // A dropped connection and a SOAP fault both exit with 1 and put the cause on standard error;
    // the fault's own text 维护中 is passed through.
    QTest::newRow("network failure") << QStringList{u"balance"_s, u"1"_s}
                                     << Setup([](GatewaySimulator& s, QSqlDatabase&) {
                                            s.injectFault(QString(), GatewaySimulator::Fault::Drop, -1);
                                        })
                                     << 1 << QStringList{} << u"未应答就断开了连接"_s << oldDigest;
    QTest::newRow("SOAP fault") << QStringList{u"balance"_s, u"2"_s}
                                << Setup([](GatewaySimulator& s, QSqlDatabase&) {
                                       s.injectFault(QString(), GatewaySimulator::Fault::SoapFault, 1,
                                                     u"维护中"_s);
                                   })
                                << 1 << QStringList{} << u"维护中"_s << oldDigest;
    // Saving an account stores the digest of the password given.
    QTest::newRow("account set like the settings window")
            << QStringList{u"account"_s, u"2"_s, u"tdemo"_s, u"other"_s,
                           m_sim.baseUrl() + u"/interface/Service.asmx?WSDL"_s}
            << none << 0 << QStringList{u"保存成功"_s} << QString() << PasswordDigest::of(u"other"_s);
    // 39 characters is over the 31-character limit the message states, so nothing is saved.
    QTest::newRow("account with a 39-character password")
            << QStringList{u"account"_s, u"1"_s, u"demo"_s, QString(39, u'p')} << none << 1 << QStringList{}
            << u"密码不能超过31个字符"_s << oldDigest;
    // With --password-stdin the password comes from the input that command supplies: 'new pw' for
    // account, and 'old' then 'new' for password.
    QTest::newRow("account password from standard input")
            << QStringList{u"account"_s, u"1"_s, u"demo"_s, u"--password-stdin"_s} << none << 0
            << QStringList{u"保存成功"_s} << QString() << PasswordDigest::of(u"new pw"_s);
    QTest::newRow("password change from standard input")
            << QStringList{u"password"_s, u"1"_s, u"--password-stdin"_s} << none << 0
            << QStringList{u"密码修改成功"_s} << QString() << PasswordDigest::of(u"new"_s);
    QTest::newRow("account with an empty name")
            << QStringList{u"account"_s, u"1"_s, QString(), u"pw"_s} << none << 1 << QStringList{}
            << u"帐号不能为空"_s << oldDigest;
    // Blanking gateway 1's user name makes the command report its settings as unset.
    QTest::newRow("balance without an account")
            << QStringList{u"balance"_s, u"1"_s} << Setup([](GatewaySimulator&, QSqlDatabase& db) {
                   SysParams::setValue(db, GatewaySettings::userType(1), QString());
               })
            << 1 << QStringList{} << u"短信网关的帐号、密码或服务器地址未设置"_s << oldDigest;
    // The stored digest is blanked before the run and stays blank, which is why storedDigest is
    // empty.
    QTest::newRow("password without a stored digest")
            << QStringList{u"password"_s, u"2"_s, u"old"_s, u"new"_s}
            << Setup([](GatewaySimulator&, QSqlDatabase& db) {
                   SysParams::setValue(db, GatewaySettings::passwordType(2), QString());
               })
            << 1 << QStringList{} << u"短信网关二的帐号、密码或服务器地址未设置"_s << QString();
    // A gateway other than 1 or 2, or too few arguments for password, exits with 2 and a usage
    // message.
    QTest::newRow("bad gateway number")
            << QStringList{u"balance"_s, u"3"_s} << none << 2 << QStringList{} << u"usage"_s << oldDigest;
    QTest::newRow("missing arguments") << QStringList{u"password"_s, u"1"_s, u"old"_s} << none << 2
                                       << QStringList{} << u"usage"_s << oldDigest;
}

// For each data row: reset the simulator's accounts, write a conf.ini that points defaultHost at
// the simulator, and store both accounts with the digest of 'old'. Then run the row's setup and
// the command, and check the results and the stored digest.
void TestGatewayCommand::command()
{
    QFETCH(QStringList, args);
    QFETCH(Setup, setup);
    QFETCH(int, exitCode);
    QFETCH(QStringList, output);
    QFETCH(QString, error);
    QFETCH(QString, storedDigest);

    GatewaySimulator& sim = m_sim.simulator();
    sim.reset();
    sim.addAccount(u"sms"_s, u"demo"_s, u"old"_s, 1575);
    sim.addAccount(u"tele"_s, u"tdemo"_s, u"old"_s, 1050);

    TestHome home;
    home.writeFile(u"conf.ini"_s, "[network]\ndefaultHost=" + m_sim.baseUrl().toUtf8() + "\n");
    AppConfig::current().load(IniFile(home.filePath(u"conf.ini"_s)));
    {
        QString problem;
        QSqlDatabase db = ProgramDatabase::open(home.path(), u"setup"_s, &problem);
        QVERIFY2(db.isOpen(), qPrintable(problem));
        QVERIFY2(GatewaySettings::ensureAndRead(db, &problem), qPrintable(problem));
        for (int gateway : {1, 2}) {
            SysParams::setValue(db, GatewaySettings::userType(gateway),
                                gateway == 1 ? u"demo"_s : u"tdemo"_s);
            SysParams::setValue(db, GatewaySettings::passwordType(gateway), PasswordDigest::of(u"old"_s));
        }
        setup(sim, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"setup"_s);

    // Whatever asks for standard input gets the account's new password, or the old
    // and the new one for a change.
    const QByteArray input = args.first() == u"account"_s ? "new pw\n" : "old\r\nnew\n";
    const CliRun cli = CliRun::run(QStringList{u"gateway"_s} + args, {}, 30000, input);
    QCOMPARE(cli.exitCode, exitCode);
    // Empty pieces are dropped, so a trailing newline adds no entry.
    QCOMPARE(cli.out.split(u'\n', Qt::SkipEmptyParts), output);
    // The expected error is matched as a substring of standard error.
    if (!error.isEmpty())
        QVERIFY2(cli.err.contains(error), qPrintable(cli.err));

    QSqlDatabase db = ProgramDatabase::open(home.path(), u"check"_s, nullptr);
    // The digest checked is the one for the gateway named in the second argument. Commands without
    // one, such as receive, and the '3' of the bad-number row are checked on gateway 1.
    const int gateway = args.value(1) == u"2"_s ? 2 : 1;
    QCOMPARE(SysParams::value(db, GatewaySettings::passwordType(gateway)), storedDigest);
    db.close();
    // db is cleared before removeDatabase, so no handle to the connection remains.
    db = {};
    QSqlDatabase::removeDatabase(u"check"_s);
}

// --password-stdin with empty standard input is a usage error: exit code 2, with a message naming
// standard input.
void TestGatewayCommand::passwordStdinNeedsInput()
{
    TestHome home;
    const CliRun cli = CliRun::run({u"gateway"_s, u"account"_s, u"1"_s, u"demo"_s, u"--password-stdin"_s}, {},
                                   30000, QByteArray(""));
    QCOMPARE(cli.exitCode, 2);
    QVERIFY2(cli.err.contains(u"standard input"_s), qPrintable(cli.err));
}

// The message's time arrives as '2026/12/1 8:05:06' and is stored and printed as '2026-12-01
// 08:05:06'. The name comes from the customer linked to the number through cust_phone, and the
// status is 接收.
void TestGatewayCommand::receiveStoresBeforePrinting()
{
    GatewaySimulator& sim = m_sim.simulator();
    sim.reset();
    sim.addAccount(u"sms"_s, u"demo"_s, u"old"_s, 1575);
    sim.queueIncoming(u"demo"_s, u"13800138000"_s, u"到店"_s, u"2026/12/1 8:05:06"_s);
    TestHome home;
    home.writeFile(u"conf.ini"_s, "[network]\ndefaultHost=" + m_sim.baseUrl().toUtf8() + "\n");
    QString problem;
    QSqlDatabase db = ProgramDatabase::open(home.path(), u"receive"_s, &problem);
    QVERIFY2(db.isOpen(), qPrintable(problem));
    QVERIFY2(GatewaySettings::ensureAndRead(db, &problem), qPrintable(problem));
    SysParams::setValue(db, GatewaySettings::userType(1), u"demo"_s);
    SysParams::setValue(db, GatewaySettings::passwordType(1), PasswordDigest::of(u"old"_s));
    QSqlQuery q(db);
    QVERIFY(q.exec(u"insert into cust_info(cust_id, cust_name, sex) values(7, '王五', 0)"_s));
    QVERIFY(q.exec(u"insert into cust_phone(Tel, type, cust_id) values('13800138000', 1, 7)"_s));
    // The trigger makes every insert into SmsRecordTable fail with 'disk full'.
    QVERIFY(q.exec(u"create trigger refuse before insert on SmsRecordTable "
                   "begin select raise(abort, 'disk full'); end"_s));
    const auto stored = [&] {
        QSqlQuery rows(db);
        rows.exec(u"select Name, PhoneNumber, SmsContent, SmsTime, Status from SmsRecordTable"_s);
        QStringList result;
        while (rows.next())
            result << QStringList{rows.value(0).toString(), rows.value(1).toString(),
                                  rows.value(2).toString(), rows.value(3).toString(),
                                  rows.value(4).toString()}
                              .join(u'|');
        return result;
    };

    // The database refuses: nothing is printed as received, the message waits.
    CliRun cli = CliRun::run({u"gateway"_s, u"receive"_s}, {}, 30000);
    // The failed store still exits with 0 but prints nothing. The second run's output shows the
    // message was still there to be received.
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(cli.out, QString());
    QVERIFY(stored().isEmpty());

    QVERIFY(q.exec(u"drop trigger refuse"_s));
    cli = CliRun::run({u"gateway"_s, u"receive"_s}, {}, 30000);
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(cli.out, u"13800138000\t2026-12-01 08:05:06\t到店\n"_s);
    QCOMPARE(stored(), QStringList{u"王五|13800138000|到店|2026-12-01 08:05:06|接收"_s});
    // The query is released before the database is closed and removed.
    q = QSqlQuery();
    db.close();
    db = {};
    QSqlDatabase::removeDatabase(u"receive"_s);
}

QTEST_GUILESS_MAIN(TestGatewayCommand)
#include "tst_gatewaycommand.moc"
