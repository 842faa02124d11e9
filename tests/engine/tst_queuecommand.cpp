/*
 * Runs the queue subcommand as a separate process through CliRun, each test in a fresh
 * EngineTestDatabase. It checks the exit code, the printed summary and the SmsRecordTable rows.
 * The exit codes seen are 0 on success, 2 for refused arguments and 1 for a numbers file that
 * cannot be read. Cases cover customer-field substitution in the text, timed rows with a given
 * name, birthday mode with and without --again, and numbers read from a file.
 */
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
    void birthdayModeAsksNobody_data();
    void birthdayModeAsksNobody();
    void numbersFromAFile();

private:
    // "queue" is put in front of the arguments, and the run gets 30 s. When output is given, it
    // receives what the command printed.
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
    // Three entries: one number, one of letters and one empty, so 1 row is queued and 2 are
    // dropped.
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
    // "$姓名$" is replaced with the matched customer's name, as the stored content checks below.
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
    // --at is stored unchanged in SmsDeport, and --name fills Name although no customer has that
    // number.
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
    // Every row must end with exit code 2 and leave the table empty. Only mode 3 and an --again
    // value other than yes or no are refused among these modes.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no text") << QStringList{QStringLiteral("--to"), QStringLiteral("13800138000")};
    QTest::newRow("blank text") << QStringList{QStringLiteral("--to"), QStringLiteral("1"),
                                               QStringLiteral("--text"), QStringLiteral(" ")};
    QTest::newRow("no number") << QStringList{QStringLiteral("--text"), QStringLiteral("x")};
    QTest::newRow("bad time") << QStringList{QStringLiteral("--to"),   QStringLiteral("1"),
                                             QStringLiteral("--text"), QStringLiteral("x"),
                                             QStringLiteral("--at"),   QStringLiteral("tomorrow")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--cc"), QStringLiteral("1")};
    QTest::newRow("prepared mode") << QStringList{QStringLiteral("--to"), QStringLiteral("1"),
                                                  QStringLiteral("--mode"), QStringLiteral("3")};
    QTest::newRow("again maybe") << QStringList{QStringLiteral("--to"),    QStringLiteral("1"),
                                                QStringLiteral("--mode"),  QStringLiteral("2"),
                                                QStringLiteral("--again"), QStringLiteral("maybe")};
}

void TestQueueCommand::refusesBadArguments()
{
    QFETCH(QStringList, args);
    EngineTestDatabase db;
    QCOMPARE(runCli(args), 2);
    QCOMPARE(db.count(), 0);
}

void TestQueueCommand::birthdayModeAsksNobody_data()
{
    QTest::addColumn<QStringList>("again");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("again yes") << QStringList{QStringLiteral("--again"), QStringLiteral("yes")}
                               << QStringList{QStringLiteral("张三"), QStringLiteral("李四")};
    QTest::newRow("again no") << QStringList{QStringLiteral("--again"), QStringLiteral("no")}
                              << QStringList{QStringLiteral("李四")};
    QTest::newRow("not said: no") << QStringList{} << QStringList{QStringLiteral("李四")};
}

void TestQueueCommand::birthdayModeAsksNobody()
{
    QFETCH(QStringList, again);
    QFETCH(QStringList, names);
    EngineTestDatabase db;
    // The last argument picks which form "$性别$" becomes: 0 for customer 1 and 1 for customer 2, as
    // the expected texts show.
    db.addCustomer(1, QStringLiteral("张三"), QStringLiteral("13800138000"), 0);
    db.addCustomer(2, QStringLiteral("李四"), QStringLiteral("13900001111"), 1);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QSqlQuery q(db.db());
    // presave3 set to today marks customer 1 as already greeted today, so it is queued again only
    // with --again yes.
    q.prepare(QStringLiteral("update cust_info set presave3 = ? where cust_id = 1"));
    q.addBindValue(today);
    QVERIFY(q.exec());
    // Row 22 of sys_params is the birthday template the command fills in.
    QVERIFY(q.exec(QStringLiteral("update sys_params set param_value = '$姓名$$性别$生日快乐' "
                                  "where param_type_id = 22")));
    QCOMPARE(runCli(QStringList{QStringLiteral("--to"), QStringLiteral("13800138000,13900001111"),
                                QStringLiteral("--mode"), QStringLiteral("2")}
                    + again),
             0);
    QVERIFY(q.exec(QStringLiteral("select Name, SmsContent from SmsRecordTable order by smsIndex")));
    QStringList stored;
    while (q.next()) {
        stored << q.value(0).toString();
        QCOMPARE(q.value(1).toString(), q.value(0).toString()
                                                + (q.value(0).toString() == QStringLiteral("张三")
                                                           ? QStringLiteral("先生生日快乐")
                                                           : QStringLiteral("女士生日快乐")));
    }
    QCOMPARE(stored, names);
    QVERIFY(q.exec(QStringLiteral("select presave3 from cust_info where cust_id = 2")));
    QVERIFY(q.next());
    // Queuing customer 2 writes today's date into its presave3.
    QCOMPARE(q.value(0).toString(), today);
}

void TestQueueCommand::numbersFromAFile()
{
    EngineTestDatabase db;
    // Lines: a valid number, a bad line, an empty line and a dashed number. Two are imported and
    // two dropped, and with the --to number 3 rows are queued.
    db.home().writeFile(QStringLiteral("numbers.txt"),
                        QStringLiteral("13800138000\n坏行\n\n139-0000-1111\n").toUtf8());
    QString output;
    QCOMPARE(runCli({QStringLiteral("--from-file"), db.home().filePath(QStringLiteral("numbers.txt")),
                     QStringLiteral("--to"), QStringLiteral("13600000000"), QStringLiteral("--text"),
                     QStringLiteral("x")},
                    &output),
             0);
    QCOMPARE(output, QStringLiteral("成功导入2条电话号码\n丢弃2条数据\n导入失败\t坏行\n导入失败\t\n"
                                    "3 条成功加入发送列表!\n"));
    QCOMPARE(db.count(QStringLiteral("尚未发送")), 3);
    // A file that does not exist ends with exit code 1.
    QCOMPARE(runCli({QStringLiteral("--from-file"), db.home().filePath(QStringLiteral("missing.txt")),
                     QStringLiteral("--text"), QStringLiteral("x")}),
             1);
}

QTEST_GUILESS_MAIN(TestQueueCommand)
#include "tst_queuecommand.moc"
