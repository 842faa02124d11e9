#include "CliRun.h"
#include "SimulatorThread.h"
#include "TestHome.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"
#include "net/GatewaySettings.h"
#include "net/PasswordDigest.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// Runs after the stored account and the simulator are set up, with the home's database open.
using Setup = std::function<void(GatewaySimulator&, QSqlDatabase&)>;
Q_DECLARE_METATYPE(Setup)

// velmora-cli gateway, run as a process against the program home's stored settings.
class TestGatewayCommand : public QObject
{
    Q_OBJECT

private:
    SimulatorThread m_sim;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start() != 0); }

    void command_data();
    void command();
};

void TestGatewayCommand::command_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("storedDigest");

    const Setup none = [](GatewaySimulator&, QSqlDatabase&) {};
    const QString oldDigest = PasswordDigest::of(u"old"_s);
    QTest::newRow("balance 1") << QStringList{u"balance"_s, u"1"_s} << none << 0 << QStringList{u"15.75"_s}
                               << QString() << oldDigest;
    QTest::newRow("balance 2") << QStringList{u"balance"_s, u"2"_s} << none << 0 << QStringList{u"10.5"_s}
                               << QString() << oldDigest;
    QTest::newRow("receive") << QStringList{u"receive"_s} << Setup([](GatewaySimulator& s, QSqlDatabase&) {
        s.queueIncoming(u"demo"_s, u"13800138000"_s, u"第一\t行"_s, u"2026-12-01 10:00:00"_s);
        s.queueIncoming(u"demo"_s, u"13800138001"_s, u"second"_s, u"2026-12-01 10:01:00"_s);
    }) << 0
                             << QStringList{u"13800138000\t2026-12-01 10:00:00\t第一 行"_s,
                                            u"13800138001\t2026-12-01 10:01:00\tsecond"_s}
                             << QString() << oldDigest;
    QTest::newRow("password changed")
            << QStringList{u"password"_s, u"1"_s, u"old"_s, u"new"_s} << none << 0
            << QStringList{u"密码修改成功"_s} << QString() << PasswordDigest::of(u"new"_s);
    QTest::newRow("password refused")
            << QStringList{u"password"_s, u"1"_s, u"bad"_s, u"new"_s} << none << 1 << QStringList{}
            << u"密码修改失败，旧密码输入有误或者新密码不符合要求！"_s << oldDigest;
    QTest::newRow("password 2 wrong old")
            << QStringList{u"password"_s, u"2"_s, u"bad"_s, u"new"_s} << none << 1 << QStringList{}
            << u"旧密码输入有错误，修改失败！"_s << oldDigest;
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
    QTest::newRow("account set like the settings window")
            << QStringList{u"account"_s, u"2"_s, u"tdemo"_s, u"other"_s,
                           m_sim.baseUrl() + u"/interface/Service.asmx?WSDL"_s}
            << none << 0 << QStringList{u"保存成功"_s} << QString() << PasswordDigest::of(u"other"_s);
    QTest::newRow("account with an empty name")
            << QStringList{u"account"_s, u"1"_s, QString(), u"pw"_s} << none << 1 << QStringList{}
            << u"帐号不能为空"_s << oldDigest;
    QTest::newRow("balance without an account")
            << QStringList{u"balance"_s, u"1"_s} << Setup([](GatewaySimulator&, QSqlDatabase& db) {
                   SysParams::setValue(db, GatewaySettings::userType(1), QString());
               })
            << 1 << QStringList{} << u"短信网关的帐号、密码或服务器地址未设置"_s << oldDigest;
    QTest::newRow("password without a stored digest")
            << QStringList{u"password"_s, u"2"_s, u"old"_s, u"new"_s}
            << Setup([](GatewaySimulator&, QSqlDatabase& db) {
                   SysParams::setValue(db, GatewaySettings::passwordType(2), QString());
               })
            << 1 << QStringList{} << u"短信网关二的帐号、密码或服务器地址未设置"_s << QString();
    QTest::newRow("bad gateway number")
            << QStringList{u"balance"_s, u"3"_s} << none << 2 << QStringList{} << u"usage"_s << oldDigest;
    QTest::newRow("missing arguments") << QStringList{u"password"_s, u"1"_s, u"old"_s} << none << 2
                                       << QStringList{} << u"usage"_s << oldDigest;
}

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

    const CliRun cli = CliRun::run(QStringList{u"gateway"_s} + args, {}, 30000);
    QCOMPARE(cli.exitCode, exitCode);
    QCOMPARE(cli.out.split(u'\n', Qt::SkipEmptyParts), output);
    if (!error.isEmpty())
        QVERIFY2(cli.err.contains(error), qPrintable(cli.err));

    QSqlDatabase db = ProgramDatabase::open(home.path(), u"check"_s, nullptr);
    const int gateway = args.value(1) == u"2"_s ? 2 : 1;
    QCOMPARE(SysParams::value(db, GatewaySettings::passwordType(gateway)), storedDigest);
    db.close();
    db = {};
    QSqlDatabase::removeDatabase(u"check"_s);
}

QTEST_GUILESS_MAIN(TestGatewayCommand)
#include "tst_gatewaycommand.moc"
