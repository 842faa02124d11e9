/*
 * Runs the SMS engine end to end against a gateway simulator on its own thread, with a fresh test
 * database per case and a phone folder where a phone is used. initTestCase starts the simulator
 * once for the whole run. init resets the simulator and funds the shop account, points the
 * database at the simulator, builds the phone objects and makes an engine with fast timings.
 * cleanup tears these down in the reverse order. Each case starts the engine, queues rows through
 * the test database and polls with QTRY macros until the send thread changes their status.
 * Simulator requests are counted by operation to tell which path handled each row.
 */
#include "DummyPhoneFolder.h"
#include "EngineTestDatabase.h"
#include "SimulatorThread.h"
#include "core/AppConfig.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"
#include "engine/SendThread.h"
#include "engine/SmsEngine.h"
#include "net/GatewayProxies.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/PhoneSlot.h"
#include "phone/SmsServerSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Lets QSignalSpy hold SendingMethod arguments in QVariant, so the cases can read them back with
// value<SendingMethod>().
Q_DECLARE_METATYPE(SendingMethod)

// The engine as the program runs it: the send thread, its timers, both methods, the
// change of method and the stop. The timers run at test speed: a tick every few
// milliseconds instead of seconds.
class TestSmsEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startsWithTheGatewayAndSendsQueuedRows();
    void switchesToThePhoneAndBack();
    void lowBalancePausesUntilTheGatewayStartsAgain();
    void telecomGatewayLeavesRowsQueued();
    void receiveFetchesAnnouncesAndSends();
    void changeHoldsTheReceiveTimer();
    void threadFailuresReachTheEventLog();
    void unopenableDatabaseIsReported();
    void stopGivesTheSmsInHandItsTime_data();
    void stopGivesTheSmsInHandItsTime();

private:
    // Resets the current engine before constructing the next one, so the old engine is gone before
    // a new one is built over the same home path and phone connections.
    void makeEngine(SmsEngine::Timings timings = fastEngineTimings())
    {
        m_engine.reset();
        m_engine = std::make_unique<SmsEngine>(m_db->homePath(), AppConfig::current(), m_phones->connections,
                                               timings);
    }
    // An empty url selects the simulator's own address. The password is given as the simulator's
    // digest for the account. The sending-method parameter is stored as 0, the value
    // switchesToThePhoneAndBack expects to find unchanged after a change of method.
    void configureGateway(const QString& url = {})
    {
        m_db->configureGateway(
                url.isEmpty() ? m_sim.baseUrl() : url,
                m_sim.simulator().passwordDigest(QStringLiteral("sms"), QStringLiteral("shop")));
        SysParams::setValue(m_db->db(), SysParams::SendingMethod, QStringLiteral("0"));
    }
    // Counts the simulator's logged requests whose operation matches, adding each bool comparison
    // as 0 or 1. reset in init clears the log, so counts are per case.
    int requests(const QString& operation)
    {
        int n = 0;
        for (const auto& r : m_sim.simulator().requests())
            n += r.operation == operation;
        return n;
    }
    int smsSends() { return requests(QStringLiteral("SmsSend")); }

    // Started once in initTestCase and only reset between cases, so the simulator outlives every
    // engine.
    SimulatorThread m_sim;
    std::unique_ptr<EngineTestDatabase> m_db;
    std::unique_ptr<EnginePhones> m_phones;
    std::unique_ptr<SmsEngine> m_engine;
};

void TestSmsEngine::initTestCase()
{
    // A zero result from start fails the run before any case executes.
    QVERIFY(m_sim.start() != 0);
}

void TestSmsEngine::init()
{
    m_sim.simulator().reset();
    // A balance of 100000 is ample for every case that does not set its own.
    m_sim.simulator().addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"), 100000);
    m_db = std::make_unique<EngineTestDatabase>();
    configureGateway();
    m_phones = std::make_unique<EnginePhones>(*m_db);
    makeEngine();
}

void TestSmsEngine::cleanup()
{
    // The engine goes first, then the phones, then the database: the reverse of the order init
    // builds them.
    m_engine.reset();
    m_phones.reset();
    // Clears the process-wide SMS service, so the next case does not start with one left over from
    // this engine.
    GatewayProxies::setSmsService(nullptr);
    m_db.reset();
}

void TestSmsEngine::startsWithTheGatewayAndSendsQueuedRows()
{
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("你好"));
    QSignalSpy started(m_engine.get(), &SmsEngine::methodStarted);
    QString error;
    QVERIFY2(m_engine->start(&error), qPrintable(error));
    // Row -2 says phone; every start begins with the gateway all the same.
    QCOMPARE(m_engine->method(), SendingMethod::MobileGateway);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().value<SendingMethod>(), SendingMethod::MobileGateway);
    // After a successful gateway start, the send and receive timers run, the reconnect timer stays
    // off, and the last log row is the network connection event.
    QVERIFY(m_engine->sendTimerActive());
    QVERIFY(m_engine->receiveTimerActive());
    QVERIFY(!m_engine->reconnectTimerActive());
    QVERIFY(!m_phones->log.rows().isEmpty());
    QCOMPARE(m_phones->log.rows().last().caption, QStringLiteral("网络"));
    QVERIFY(m_phones->log.rows().last().text.startsWith(QStringLiteral("短信网关连接")));

    // The send thread works from its own timer, so the status is polled for up to ten seconds. The
    // outgoing list, the sent counter and the caption are checked once the row is sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_db->status(id), QStringLiteral("发送成功"), 10000);
    QTRY_COMPARE(m_engine->outgoingList().rows().size(), 1);
    QTRY_COMPARE(m_engine->outgoingList().rows().first().status, QStringLiteral("发送成功"));
    QCOMPARE(m_engine->state().sent.load(), 1);
    QCOMPARE(m_engine->outgoingCaption(), QStringLiteral("发送短信 ( 成功发送 1 条 ，发送失败 0 条 )"));
}

void TestSmsEngine::switchesToThePhoneAndBack()
{
    DummyPhoneFolder phone;
    // One inbox message waits in the folder, and its path becomes slot 1's port below.
    phone.putInbox(1, QStringLiteral("+8613912345678"), QStringLiteral("在吗"),
                   QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    // Slot 1 both receives and sends, with its connection set to none.
    m_phones->settings.setReceive(1, true);
    m_phones->settings.setSend(1, true);
    m_phones->settings.setPort(1, phone.path());
    m_phones->settings.setConnection(1, QStringLiteral("none"));
    QVERIFY(m_engine->start());
    // With the gateway balance at zero, the queued row can only reach sent status by phone.
    m_sim.simulator().setBalance(QStringLiteral("sms"), QStringLiteral("shop"), 0);

    QSignalSpy changing(m_engine.get(), &SmsEngine::methodChanging);
    QSignalSpy started(m_engine.get(), &SmsEngine::methodStarted);
    // The change emits methodChanging and methodStarted once each, but the stored sending-method
    // parameter stays 0.
    QVERIFY(m_engine->changeMethod(SendingMethod::Phone));
    QCOMPARE(SysParams::value(m_db->db(), SysParams::SendingMethod), QStringLiteral("0"));
    QCOMPARE(changing.size(), 1);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().value<SendingMethod>(), SendingMethod::Phone);
    QCOMPARE(m_phones->connections.statusText(), QStringLiteral("短信发送方式：手机发送"));

    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("手机发送"));
    QTRY_COMPARE_WITH_TIMEOUT(m_db->status(id), QStringLiteral("发送成功"), 15000);
    // CommName records the port the row went out on, which is the phone folder's path. No SmsSend
    // reached the simulator.
    QCOMPARE(m_db->value(id, QStringLiteral("CommName")).toString(), phone.path());
    QCOMPARE(smsSends(), 0);
    // The phone said a message was waiting: it is stored, listed and gone from the phone.
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->incomingList().rows().size(), 1, 10000);
    // The message was sent from +8613912345678; the listed number has lost the +86 prefix.
    QCOMPARE(m_engine->incomingList().rows().first().number, QStringLiteral("13912345678"));
    QCOMPARE(m_db->count(QStringLiteral("接收")), 1);
    QTRY_VERIFY(phone.inboxFiles().isEmpty());

    // Back to the gateway: the phone's connection ends and rows go through the gateway.
    m_sim.simulator().setBalance(QStringLiteral("sms"), QStringLiteral("shop"), 100000);
    QVERIFY(m_engine->changeMethod(SendingMethod::MobileGateway));
    // Switching back releases slot 1 before the gateway takes over.
    QVERIFY(!m_phones->connections.slot(1)->inUse());
    const qint64 next = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("网关发送"));
    QTRY_COMPARE_WITH_TIMEOUT(m_db->status(next), QStringLiteral("发送成功"), 10000);
    // Exactly one SmsSend, because only this second row went through the gateway.
    QCOMPARE(smsSends(), 1);
}

void TestSmsEngine::lowBalancePausesUntilTheGatewayStartsAgain()
{
    // A balance of 5 lets start succeed. A send pass then stops the send timer, arms the reconnect
    // timer and logs the balance message, while the row stays unsent.
    m_sim.simulator().setBalance(QStringLiteral("sms"), QStringLiteral("shop"), 5);
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    QVERIFY(m_engine->start());
    QTRY_VERIFY_WITH_TIMEOUT(!m_engine->sendTimerActive(), 10000);
    QVERIFY(m_engine->reconnectTimerActive());
    QVERIFY(m_phones->log.rows().last().text.endsWith(QStringLiteral("帐号余额不足")));
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));

    // What the reconnect timer does a minute later: the gateway starts and sending resumes.
    m_sim.simulator().setBalance(QStringLiteral("sms"), QStringLiteral("shop"), 1000);
    // Runs the reconnect handler at once instead of waiting for the timer. With the balance
    // restored, the gateway restarts, the send timer runs again and the reconnect timer stops.
    m_engine->fireReconnectTimer();
    QVERIFY(m_engine->sendTimerActive());
    QVERIFY(!m_engine->reconnectTimerActive());
    QTRY_COMPARE_WITH_TIMEOUT(m_db->status(id), QStringLiteral("发送成功"), 10000);
}

void TestSmsEngine::telecomGatewayLeavesRowsQueued()
{
    QVERIFY(m_engine->start());
    // Under the telecom gateway the send timer keeps running, but no pass sends the queued row.
    QVERIFY(m_engine->changeMethod(SendingMethod::TelecomGateway));
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    // The send timer keeps ticking; a few passes later the row still waits.
    QVERIFY(m_engine->sendTimerActive());
    // jobFinished counts completed send passes. Five of them without an SmsSend show the row is
    // left queued, not merely not reached yet.
    QSignalSpy passes(m_engine->sendThread(), &SendThread::jobFinished);
    QTRY_VERIFY(passes.size() >= 5);
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));
    QCOMPARE(smsSends(), 0);
}

void TestSmsEngine::receiveFetchesAnnouncesAndSends()
{
    // An incoming message for the shop account, queued at the simulator before the engine starts.
    m_sim.simulator().queueIncoming(QStringLiteral("shop"), QStringLiteral("13912345678"),
                                    QStringLiteral("回复"), QStringLiteral("2024-03-05 08:00:00"));
    QVERIFY(m_engine->start());
    QSignalSpy notes(m_engine.get(), &SmsEngine::notificationRequested);
    QVERIFY(m_engine->receiveTimerActive());
    // Runs the receive handler directly. The fetched message reaches the incoming list, raises one
    // notification request, and the caption count becomes 1.
    m_engine->fireReceiveTimer();
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->incomingList().rows().size(), 1, 10000);
    QCOMPARE(m_engine->incomingList().rows().first().content, QStringLiteral("回复"));
    QTRY_COMPARE(notes.size(), 1);
    QCOMPARE(m_engine->incomingCaption(), QStringLiteral("已接收短信 (1 条)"));
}

void TestSmsEngine::changeHoldsTheReceiveTimer()
{
    // A send pass that is slow to end.
    m_sim.simulator().setDelay(QStringLiteral("SmsSend"), 300);
    m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    QVERIFY(m_engine->start());
    // Waits until the first SmsSend is logged. The 300 ms delay keeps that pass running, so the
    // send thread is not suspended when the change begins.
    QTRY_COMPARE(smsSends(), 1);
    QVERIFY(!m_engine->sendThread()->isSuspended());
    QVERIFY(m_engine->receiveTimerActive());

    // While the change waits for that pass, the timers are held, and what they would
    // do when they fire does nothing.
    bool changing = false;
    bool timersHeld = false;
    // When methodChanging fires, a single-shot timer runs 50 ms later, during the change's wait.
    // It records the change flag and the state of the timers, then fires both handlers. The checks
    // after changeMethod returns only pass if changeMethod processes events while it waits.
    connect(m_engine.get(), &SmsEngine::methodChanging, this, [&] {
        QTimer::singleShot(50, this, [&] {
            changing = m_engine->changingMethod();
            timersHeld = !m_engine->receiveTimerActive() && !m_engine->reconnectTimerActive();
            m_engine->fireReceiveTimer();
            m_engine->fireReconnectTimer();
        });
    });
    // Request counts taken before the change; they must be unchanged afterwards, proving the fired
    // handlers issued no requests.
    const int receivesBefore = requests(QStringLiteral("GetRecvSMS"));
    const int balancesBefore = requests(QStringLiteral("GetBalance"));
    QVERIFY(m_engine->changeMethod(SendingMethod::TelecomGateway));
    QVERIFY(changing);
    QVERIFY(timersHeld);
    QCOMPARE(requests(QStringLiteral("GetRecvSMS")), receivesBefore);
    QCOMPARE(requests(QStringLiteral("GetBalance")), balancesBefore);
    // Afterwards the receive timer runs again.
    QVERIFY(!m_engine->changingMethod());
    QVERIFY(m_engine->receiveTimerActive());
}

void TestSmsEngine::threadFailuresReachTheEventLog()
{
    // Nothing listens at the gateway's address: the balance call of every pass fails.
    configureGateway(QStringLiteral("http://127.0.0.1:1"));
    m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    // The error counter, the engine-error network row in the log, and at least two countersChanged
    // signals are each waited for separately, because the failing passes run on the send thread.
    QSignalSpy counters(m_engine.get(), &SmsEngine::countersChanged);
    QVERIFY(m_engine->start());
    QTRY_VERIFY(m_engine->state().errors.load() >= 1);
    QTRY_VERIFY(std::any_of(m_phones->log.rows().cbegin(), m_phones->log.rows().cend(),
                            [](const EngineEventRow& row) {
                                return row.caption == QStringLiteral("网络")
                                       && row.text.startsWith(QStringLiteral("短信引擎出错"));
                            }));
    QTRY_VERIFY(counters.size() >= 2);
}

void TestSmsEngine::unopenableDatabaseIsReported()
{
    // The thread opens its connection at its first job; by then the file is no longer
    // a database.
    SmsEngine::Timings timings = fastEngineTimings();
    // Ten-minute intervals keep the timer from starting a pass, so the case drives the one pass
    // itself with resume.
    timings.firstSend = 600000;
    timings.send = 600000;
    makeEngine(timings);
    QVERIFY(m_engine->start());
    const QString path = ProgramDatabase::filePath(m_db->homePath());
    // The real database file is moved aside and a text file takes its name before the thread's
    // first job opens its connection.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
    QFile junk(path);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database\n");
    junk.close();

    // resume starts one pass, and waitUntilSuspended blocks up to ten seconds until the thread
    // parks again. By then exactly one error has been counted, and it is logged with the
    // could-not-open text.
    QVERIFY(m_engine->sendThread()->resume());
    QVERIFY(m_engine->sendThread()->waitUntilSuspended(10000));
    QCOMPARE(m_engine->state().errors.load(), 1);
    QTRY_VERIFY(!m_phones->log.rows().isEmpty());
    QVERIFY(m_phones->log.rows().last().text.startsWith(QStringLiteral("短信引擎出错")));
    QVERIFY(m_phones->log.rows().last().text.contains(QStringLiteral("无法打开数据库")));
}

void TestSmsEngine::stopGivesTheSmsInHandItsTime_data()
{
    QTest::addColumn<int>("sendDelay");
    QTest::addColumn<int>("stopWait");
    QTest::addColumn<bool>("sentBeforeTheStopReturns");
    // A 300 ms send inside a 3000 ms stop wait finishes, and the thread suspends before stop
    // returns.
    QTest::newRow("the SMS in hand ends within the stop wait") << 300 << 3000 << true;
    // A 1000 ms send against a 200 ms stop wait: stop returns after about 200 ms, with the thread
    // still busy.
    QTest::newRow("the stop waits no longer than its wait") << 1000 << 200 << false;
}

void TestSmsEngine::stopGivesTheSmsInHandItsTime()
{
    QFETCH(int, sendDelay);
    QFETCH(int, stopWait);
    QFETCH(bool, sentBeforeTheStopReturns);
    SmsEngine::Timings timings = fastEngineTimings();
    timings.stopWait = stopWait;
    makeEngine(timings);
    m_sim.simulator().setDelay(QStringLiteral("SmsSend"), sendDelay);
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    // A second row, so a pass that kept going after the stop would make a second SmsSend.
    m_db->queue(QStringLiteral("13800138001"), QStringLiteral("y"));
    QVERIFY(m_engine->start());
    // stop is called only once the first SmsSend is under way.
    QTRY_COMPARE(smsSends(), 1);
    QElapsedTimer timer;
    timer.start();
    m_engine->stop();
    const qint64 waited = timer.elapsed();
    QVERIFY(!m_engine->isRunning());
    QVERIFY(!m_engine->sendTimerActive());
    QCOMPARE(m_engine->sendThread()->isSuspended(), sentBeforeTheStopReturns);
    if (sentBeforeTheStopReturns) {
        QCOMPARE(m_db->status(id), QStringLiteral("发送成功"));
        // The stop request ended the pass after that SMS.
        QCOMPARE(smsSends(), 1);
    } else {
        // Allows 20 ms of timing slack under the wait. Returning before the send delay has elapsed
        // shows stop did not wait for the SMS to finish.
        QVERIFY(waited >= stopWait - 20);
        QVERIFY(waited < sendDelay);
    }
}

// Runs under QCoreApplication: the engine needs an event loop for its timers and queued signals,
// but no widgets.
QTEST_GUILESS_MAIN(TestSmsEngine)
#include "tst_smsengine.moc"
