#include "CliRun.h"
#include "DummyPhoneFolder.h"
#include "EngineTestDatabase.h"
#include "SimulatorThread.h"
#include "phone/SmsServerSettings.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <csignal>

// The headless engine (velmora-cli engine) as a separate process against the gateway
// simulator and the dummy phone: a row queued with velmora-cli queue leaves through
// either; killed in the middle of a pass it loses nothing and marks nothing sent that
// was not; stopped with SIGTERM it finishes the SMS in hand.
class TestEngineReliability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void queuedRowLeavesThroughTheMethod_data();
    void queuedRowLeavesThroughTheMethod();
    void killedMidPassLosesNothing();
    void manyProcessesOneHome();
    void gatewayCallsTakeTheConfiguredTimeout();
    void terminateFinishesTheSmsInHand();
    void onceSendsReceivesAndPrintsCounters();
    void refusesBadArguments_data();
    void refusesBadArguments();

private:
    void queueRows(int count)
    {
        QSqlDatabase db = m_db->db();
        db.transaction();
        for (int i = 0; i < count; ++i)
            m_db->queue(QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                        QStringLiteral("第%1条").arg(i));
        db.commit();
    }
    // Numbers the simulator was asked to send to, with how often.
    QHash<QString, int> sentBySimulator()
    {
        QHash<QString, int> sent;
        for (const auto& r : m_sim.simulator().requests())
            if (r.operation == QLatin1String("SmsSend"))
                for (const QString& n : r.params.value(QStringLiteral("ToPhoneList")).toStringList())
                    ++sent[n];
        return sent;
    }
    QHash<QString, QString> statusByNumber() const
    {
        QHash<QString, QString> result;
        QSqlQuery q(m_db->db());
        q.exec(QStringLiteral("select PhoneNumber, Status from SmsRecordTable"));
        while (q.next())
            result.insert(q.value(0).toString(), q.value(1).toString());
        return result;
    }
    // Runs velmora-cli to its end; the exit code, or -1 when it did not end.
    int runCli(const QStringList& args, QString* output)
    {
        const CliRun run = CliRun::run(args);
        *output = run.out;
        return run.exitCode;
    }
    // The first value the statement gives, read through a connection of its own that
    // is closed again at once, as another process would read.
    QString readOnce(const QString& sql) const
    {
        const QString name = QStringLiteral("read-once");
        QString result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_databaseFile);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    result = q.value(0).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }
    QString integrity() const { return readOnce(QStringLiteral("pragma integrity_check")); }
    int sentRows() const
    {
        return readOnce(QStringLiteral("select count(*) from SmsRecordTable where Status = '发送成功'"))
                .toInt();
    }
    // Rows sent more than once, counted once each beyond the first.
    int duplicates()
    {
        int extra = 0;
        for (int n : sentBySimulator())
            extra += std::max(0, n - 1);
        return extra;
    }
    void startEngine(QProcess& process, const QStringList& extra = {})
    {
        process.setProgram(CliRun::program());
        process.setArguments(
                QStringList{QStringLiteral("engine"), QStringLiteral("--method"), QStringLiteral("1")}
                + extra);
        process.start();
        QVERIFY(process.waitForStarted());
    }

    SimulatorThread m_sim;
    std::unique_ptr<EngineTestDatabase> m_db;
    QString m_databaseFile;
};

void TestEngineReliability::initTestCase()
{
    QVERIFY(QFile::exists(CliRun::program()));
    QVERIFY(m_sim.start() != 0);
}

void TestEngineReliability::init()
{
    m_sim.simulator().reset();
    m_sim.simulator().addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"),
                                 10000000);
    m_db = std::make_unique<EngineTestDatabase>();
    m_db->configureGateway(m_sim.baseUrl(),
                           m_sim.simulator().passwordDigest(QStringLiteral("sms"), QStringLiteral("shop")));
    m_databaseFile = m_db->db().databaseName();
}

void TestEngineReliability::cleanup()
{
    m_db.reset();
}

void TestEngineReliability::queuedRowLeavesThroughTheMethod_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("mobile gateway") << QStringLiteral("1");
    QTest::newRow("phone") << QStringLiteral("0");
}

void TestEngineReliability::queuedRowLeavesThroughTheMethod()
{
    QFETCH(QString, method);
    const bool phone = method == QLatin1String("0");
    // The phone in slot 1 holds one received message; the gateway holds one as well.
    DummyPhoneFolder folder;
    folder.putInbox(1, QStringLiteral("+8613912345678"), QStringLiteral("手机回复"),
                    QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    m_sim.simulator().queueIncoming(QStringLiteral("shop"), QStringLiteral("13912345678"),
                                    QStringLiteral("网关回复"), QStringLiteral("2024-03-05 08:00:00"));
    SmsServerSettings ini(m_db->home().filePath(QStringLiteral("SmsServer.ini")));
    ini.setSend(1, true);
    ini.setReceive(1, true);
    ini.setPort(1, folder.path());
    ini.setConnection(1, QStringLiteral("none"));

    QString output;
    QCOMPARE(runCli({QStringLiteral("queue"), QStringLiteral("--to"), QStringLiteral("138-0013-8000"),
                     QStringLiteral("--text"), QStringLiteral("A~B")},
                    &output),
             0);
    QCOMPARE(output, QStringLiteral("1 条成功加入发送列表!\n"));
    QCOMPARE(m_db->count(QStringLiteral("尚未发送")), 1);

    QCOMPARE(runCli({QStringLiteral("engine"), QStringLiteral("--method"), method, QStringLiteral("--once")},
                    &output),
             0);
    QCOMPARE(output, QStringLiteral("sent: 1\nfailed: 0\nreceived: 1\n"));

    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("select Status, CommName, retries from SmsRecordTable where PhoneNumber = :n"));
    q.bindValue(QStringLiteral(":n"), QStringLiteral("13800138000"));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("发送成功"));
    QCOMPARE(q.value(1).toString(), phone ? folder.path() : QString());
    QVERIFY(!q.next());

    // Only the method in force sent the row and received its message.
    const QHash<QString, int> sent = sentBySimulator();
    QCOMPARE(sent.value(QStringLiteral("13800138000")), phone ? 0 : 1);
    QCOMPARE(folder.inboxFiles().isEmpty(), phone);
    q.prepare(QStringLiteral("select SmsContent from SmsRecordTable where Status = :status"));
    q.bindValue(QStringLiteral(":status"), QStringLiteral("接收"));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toString(), phone ? QStringLiteral("手机回复") : QStringLiteral("网关回复"));
}

void TestEngineReliability::killedMidPassLosesNothing()
{
    const int rows = 40;
    queueRows(rows);
    // A slow gateway, so that the kill finds an SMS in flight.
    m_sim.simulator().setDelay(QStringLiteral("SmsSend"), 150);
    // No connection of the test holds the database open while the engine runs.
    QSqlDatabase own = m_db->db();
    own.close();
    QProcess engine;
    startEngine(engine);
    QTRY_VERIFY_WITH_TIMEOUT(sentRows() >= 5, 20000);
    ::kill(pid_t(engine.processId()), SIGKILL);
    QVERIFY(engine.waitForFinished(5000));
    QVERIFY(own.open());

    const QHash<QString, int> sent = sentBySimulator();
    const QHash<QString, QString> status = statusByNumber();
    QCOMPARE(status.size(), rows);
    int sentButQueued = 0;
    for (auto it = status.cbegin(); it != status.cend(); ++it) {
        if (it.value() == QStringLiteral("发送成功"))
            QVERIFY2(sent.value(it.key()) == 1, qPrintable(it.key()));
        else if (sent.contains(it.key()))
            ++sentButQueued;
        QVERIFY(it.value() == QStringLiteral("发送成功") || it.value() == QStringLiteral("尚未发送"));
    }
    QVERIFY(sentButQueued <= 1);

    // A new run sends the rest; at most the SMS that was in flight goes twice.
    m_sim.simulator().setDelay(QStringLiteral("SmsSend"), 0);
    QProcess again;
    startEngine(again, {QStringLiteral("--once")});
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(m_db->count(QStringLiteral("发送成功")), rows);
    const QString check = integrity();
    qInfo("kill test: rows queued %d, rows sent %d, duplicates %d, integrity_check %s", rows,
          int(sentBySimulator().size()), duplicates(), qPrintable(check));
    QVERIFY(duplicates() <= 1);
    QCOMPARE(check, QStringLiteral("ok"));
}

void TestEngineReliability::manyProcessesOneHome()
{
    // The engine is the one process that stays: no connection of the test holds the
    // database open meanwhile, as none of the program's would.
    QSqlDatabase own = m_db->db();
    own.close();
    QProcess engine;
    startEngine(engine);
    const int rounds = 12;
    const int perQueue = 4;
    QStringList numbers;
    for (int round = 0; round < rounds; ++round) {
        QStringList batch;
        for (int i = 0; i < perQueue; ++i)
            batch << QStringLiteral("137%1").arg(round * perQueue + i, 8, 10, QLatin1Char('0'));
        numbers += batch;
        // Queue, ask the balance and read the database at the same time, while the
        // engine sends.
        QProcess queue;
        queue.start(CliRun::program(),
                    {QStringLiteral("queue"), QStringLiteral("--to"), batch.join(QLatin1Char(',')),
                     QStringLiteral("--text"), QStringLiteral("第%1轮").arg(round)});
        QProcess balance;
        // Under this much load Qt's network thread may still hold its connection objects
        // when the process ends, which the sanitizer build would count as a leak of
        // ours; leaks of the balance command are checked where it runs on its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LSAN_OPTIONS"), environment.value(QStringLiteral("LSAN_OPTIONS"))
                                                                   + QStringLiteral(":detect_leaks=0"));
        balance.setProcessEnvironment(environment);
        balance.start(CliRun::program(),
                      {QStringLiteral("gateway"), QStringLiteral("balance"), QStringLiteral("1")});
        QVERIFY(!integrity().isEmpty());
        QVERIFY(queue.waitForFinished(30000));
        QVERIFY2(queue.exitCode() == 0, queue.readAllStandardError().constData());
        QVERIFY(balance.waitForFinished(30000));
        QVERIFY2(balance.exitCode() == 0, balance.readAllStandardError().constData());
    }
    // The figures are printed either way, so the wait ends without failing.
    const bool allSent = QTest::qWaitFor([&] { return sentRows() >= numbers.size(); }, 30000);
    ::kill(pid_t(engine.processId()), SIGTERM);
    QVERIFY(engine.waitForFinished(10000));
    QVERIFY(own.open());

    const QHash<QString, int> sent = sentBySimulator();
    const QHash<QString, QString> status = statusByNumber();
    int missing = 0;
    for (const QString& n : std::as_const(numbers))
        missing += sent.value(n) == 0 || status.value(n) != QStringLiteral("发送成功");
    const QString check = integrity();
    qInfo("many processes: rows queued %d, rows sent %d, duplicates %d, missing %d, integrity_check %s",
          int(numbers.size()), int(sent.size()), duplicates(), missing, qPrintable(check));
    QVERIFY(allSent);
    QCOMPARE(status.size(), numbers.size());
    QCOMPARE(missing, 0);
    QCOMPARE(duplicates(), 0);
    QCOMPARE(check, QStringLiteral("ok"));
}

void TestEngineReliability::gatewayCallsTakeTheConfiguredTimeout()
{
    m_db->home().writeFile(QStringLiteral("conf.ini"), "[network]\ntimeout=1\n");
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("慢"));
    m_sim.simulator().setDelay(QStringLiteral("SmsSend"), 2500);
    QProcess engine;
    startEngine(engine, {QStringLiteral("--once")});
    QVERIFY(engine.waitForFinished(60000));
    // One second was all the gateway had: the outcome is open, the attempt counted.
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(id), 1);
}

void TestEngineReliability::terminateFinishesTheSmsInHand()
{
    queueRows(20);
    m_sim.simulator().setDelay(QStringLiteral("SmsSend"), 300);
    QProcess engine;
    startEngine(engine);
    QTRY_VERIFY_WITH_TIMEOUT(m_db->count(QStringLiteral("发送成功")) >= 2, 20000);
    ::kill(pid_t(engine.processId()), SIGTERM);
    QVERIFY(engine.waitForFinished(10000));
    QCOMPARE(engine.exitStatus(), QProcess::NormalExit);
    QCOMPARE(engine.exitCode(), 0);
    const QString output = QString::fromUtf8(engine.readAllStandardOutput());
    const int done = m_db->count(QStringLiteral("发送成功"));
    QVERIFY2(output.contains(QStringLiteral("sent: %1\n").arg(done)), qPrintable(output));
    // Everything the gateway got is recorded as sent, and not everything was sent.
    QCOMPARE(sentBySimulator().size(), done);
    QVERIFY(done < 20);
}

void TestEngineReliability::onceSendsReceivesAndPrintsCounters()
{
    queueRows(3);
    m_db->queue(QStringLiteral("12"), QStringLiteral("too short"));
    m_sim.simulator().queueIncoming(QStringLiteral("shop"), QStringLiteral("13800138000"),
                                    QStringLiteral("收到"), QStringLiteral("2024-03-05 08:00:00"));
    QProcess engine;
    startEngine(engine, {QStringLiteral("--once")});
    QVERIFY(engine.waitForFinished(60000));
    QCOMPARE(engine.exitCode(), 0);
    const QString output = QString::fromUtf8(engine.readAllStandardOutput());
    QVERIFY2(output.contains(QStringLiteral("sent: 3\n")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("failed: 1\n")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("received: 1\n")), qPrintable(output));
    QCOMPARE(m_db->count(QStringLiteral("接收")), 1);
}

void TestEngineReliability::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no method") << QStringList{QStringLiteral("engine")};
    QTest::newRow("method 2") << QStringList{QStringLiteral("engine"), QStringLiteral("--method"),
                                             QStringLiteral("2")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("engine"), QStringLiteral("--fast")};
}

void TestEngineReliability::refusesBadArguments()
{
    QFETCH(QStringList, args);
    QProcess engine;
    engine.start(CliRun::program(), args);
    QVERIFY(engine.waitForFinished(10000));
    QCOMPARE(engine.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestEngineReliability)
#include "tst_enginereliability.moc"
