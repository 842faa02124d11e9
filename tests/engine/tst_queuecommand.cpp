#include "CliRun.h"
#include "EngineTestDatabase.h"

#include <QSqlQuery>
#include <QTest>

// velmora-cli queue: rows as the compose window queues them, and its summary.
class TestQueueCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queuesAndPrintsTheSummary_data();
    void queuesAndPrintsTheSummary();
    void timedWithName();
    void refusesBadArguments_data();
    void refusesBadArguments();

private:
    int runCli(const QStringList& args, QString* output = nullptr)
    {
        const CliRun cli = CliRun::run(QStringList{QStringLiteral("queue")} + args, {}, 30000);
        if (output)
            *output = cli.out;
        return cli.exitCode;
    }
};

void TestQueueCommand::queuesAndPrintsTheSummary_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("summary");
    QTest::newRow("all good") << QStringLiteral("13800138000,13800138001") << 2
                              << QStringLiteral("2 条成功加入发送列表!\n");
    QTest::newRow("number, letters and nothing")
            << QStringLiteral("13800138000,abc,") << 1
            << QStringLiteral("1 条成功加入发送列表!\n\n2 条被丢弃，原因:电话号码为空或者格式有误！\n");
}

void TestQueueCommand::queuesAndPrintsTheSummary()
{
    QFETCH(QString, to);
    QFETCH(int, rows);
    QFETCH(QString, summary);
    EngineTestDatabase db;
    db.addCustomer(1, QStringLiteral("张三"), QStringLiteral("13800138000"));
    QString output;
    QCOMPARE(runCli({QStringLiteral("--to"), to, QStringLiteral("--text"), QStringLiteral("$姓名$您好")},
                    &output),
             0);
    QCOMPARE(output, summary);
    QCOMPARE(db.count(QStringLiteral("尚未发送")), rows);
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("select Name, SmsContent from SmsRecordTable where PhoneNumber = :number"));
    q.bindValue(QStringLiteral(":number"), QStringLiteral("13800138000"));
    QVERIFY(q.exec());
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("张三您好"));
}

void TestQueueCommand::timedWithName()
{
    EngineTestDatabase db;
    QCOMPARE(runCli({QStringLiteral("--to"), QStringLiteral("13800138000"), QStringLiteral("--text"),
                     QStringLiteral("x"), QStringLiteral("--at"), QStringLiteral("20991231235959"),
                     QStringLiteral("--name"), QStringLiteral("王五")}),
             0);
    QSqlQuery q(db.db());
    q.exec(QStringLiteral("select Name, SmsDeport from SmsRecordTable"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("王五"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("20991231235959"));
}

void TestQueueCommand::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no text") << QStringList{QStringLiteral("--to"), QStringLiteral("13800138000")};
    QTest::newRow("blank text") << QStringList{QStringLiteral("--to"), QStringLiteral("1"),
                                               QStringLiteral("--text"), QStringLiteral(" ")};
    QTest::newRow("no number") << QStringList{QStringLiteral("--text"), QStringLiteral("x")};
    QTest::newRow("bad time") << QStringList{QStringLiteral("--to"),   QStringLiteral("1"),
                                             QStringLiteral("--text"), QStringLiteral("x"),
                                             QStringLiteral("--at"),   QStringLiteral("tomorrow")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--cc"), QStringLiteral("1")};
}

void TestQueueCommand::refusesBadArguments()
{
    QFETCH(QStringList, args);
    EngineTestDatabase db;
    QCOMPARE(runCli(args), 2);
    QCOMPARE(db.count(), 0);
}

QTEST_GUILESS_MAIN(TestQueueCommand)
#include "tst_queuecommand.moc"
