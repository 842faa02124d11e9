/*
 * Unit tests for GatewaySendPass, run in-process against a GatewaySimulator served from its own
 * thread. Each test gets a fresh EngineTestDatabase and SoapSmsGateway. It queues rows, sets the
 * simulator's balance, faults, delays or forced results, and runs one or more passes through
 * run(). It then checks each row's status and retries, the requests the simulator recorded, the
 * RecordingSink's events and the EngineState counters. m_state and m_sink live across every pass
 * of one test, so counters add up from pass to pass, and init() resets them between tests.
 * gatewayNumber is checked on its own from a data table.
 */
#include "EngineTestDatabase.h"
#include "RecordingSink.h"
#include "SimulatorThread.h"
#include "engine/EngineState.h"
#include "engine/GatewaySendPass.h"
#include "engine/SmsRecordStore.h"
#include "engine/SoapSmsGateway.h"
#include "net/HttpTransport.h"
#include "net/SmsService.h"
#include "net/SoapError.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

// Fault must be a declared metatype before it can serve as a QTest data column and be read back
// with QFETCH; initTestCase also registers it at run time.
Q_DECLARE_METATYPE(GatewaySimulator::Fault)

class TestGatewaySendPass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sendsOneCallPerRowWithSuffixAndTime();
    void emptyQueueAsksNothing();
    void lowBalancePausesSending();
    void refusedSmsEndsThePassWithRetries_data();
    void refusedSmsEndsThePassWithRetries();
    void tooShortNumberFailsWithoutCall();
    void tooLongNumberFailsWithoutCall();
    void ambiguousOutcomeCountsAsAnAttempt_data();
    void ambiguousOutcomeCountsAsAnAttempt();
    void unreachableGatewayLeavesTheRowAsItWas();
    void soapFaultCountsAsAnAttempt();
    void hangupAfterTheRequestSendsOnce();
    void badQueueDataEndsSentOrFailed_data();
    void badQueueDataEndsSentOrFailed();
    void stopRequestEndsAfterTheSmsInHand();
    void gatewayNumber_data();
    void gatewayNumber();

private:
    // Builds a fresh SmsRecordStore on the test database for each pass and returns what the pass
    // returns, which in these tests is the number of rows it handled: 2 for two sent rows, 0 for
    // an empty queue or a low-balance pause. With the default of 2 retries, a row's second failed
    // attempt marks it failed.
    int run(int retries = 2, const QString& suffix = {})
    {
        SmsRecordStore store(m_db->db());
        GatewaySendPass::Settings settings;
        settings.retries = retries;
        settings.suffix = suffix;
        return GatewaySendPass(store, m_state, m_sink).run(*m_gateway, settings);
    }
    // A delayed answer keeps the simulator's thread busy; its answer to a ping says
    // that it is free again.
    void waitUntilSimulatorIsFree(int delayMs)
    {
        // The timeout is the simulator's delay plus 5000 ms, so the ping outlasts a delayed reply
        // still holding the simulator's thread; with no delay it waits 5000 ms.
        HttpTransport patient;
        patient.setTimeoutMs(delayMs + 5000);
        QCOMPARE(patient.get(QUrl(m_sim.baseUrl() + QStringLiteral("/ping"))).body, QByteArray("ok"));
    }
    // Keeps the recorded requests of one operation, in the order the simulator received them.
    QList<GatewaySimulator::RecordedRequest> calls(const QString& operation)
    {
        QList<GatewaySimulator::RecordedRequest> result;
        for (const auto& r : m_sim.simulator().requests())
            if (r.operation == operation)
                result << r;
        return result;
    }

    SimulatorThread m_sim;
    std::unique_ptr<EngineTestDatabase> m_db;
    // Rebuilt in init() for each test, over a transport with a 1500 ms timeout.
    std::unique_ptr<SoapSmsGateway> m_gateway;
    // Shared by every pass of a test, so failed reaches 2 after two failing passes.
    EngineState m_state;
    RecordingSink m_sink;
};

void TestGatewaySendPass::initTestCase()
{
    qRegisterMetaType<GatewaySimulator::Fault>();
    // A zero from start() fails the whole case before any test runs.
    QVERIFY(m_sim.start() != 0);
}

void TestGatewaySendPass::init()
{
    GatewaySimulator& sim = m_sim.simulator();
    sim.reset();
    // This balance is high enough that the balance check never pauses sending in tests that do not
    // lower it.
    sim.addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("secret"), 100000);
    auto transport = std::make_shared<HttpTransport>();
    // 1500 ms is shorter than the 3000 ms delay of the "timeout" row, so that send's outcome stays
    // unknown.
    transport->setTimeoutMs(1500);
    m_gateway = std::make_unique<SoapSmsGateway>(
            SmsService::create(true, m_sim.baseUrl() + QStringLiteral("/smsservice/Service.asmx?WSDL"),
                               transport),
            QStringLiteral("shop"), sim.passwordDigest(QStringLiteral("sms"), QStringLiteral("shop")));
    m_db = std::make_unique<EngineTestDatabase>();
    // Members outlive each test, so the sink's events from the previous test are dropped here.
    m_sink = RecordingSink();
    m_state.sent = 0;
    m_state.failed = 0;
    m_state.stopRequest = false;
    // With a minimum of 5, the four-digit "1234" fails as too short.
    m_state.minPhoneLen = 5;
}

void TestGatewaySendPass::cleanup()
{
    m_gateway.reset();
    m_db.reset();
}

void TestGatewaySendPass::sendsOneCallPerRowWithSuffixAndTime()
{
    // The stored text has spaces around it; the gateway receives it trimmed, with the suffix
    // appended. The leading 86 is also stripped from the number.
    const qint64 a = m_db->queue(QStringLiteral("8613800138000"), QStringLiteral("  你好  "));
    // The fourth argument is a send time, which must reach the gateway as Starttime; the leading
    // trunk zero of this number is dropped.
    const qint64 b = m_db->queue(QStringLiteral("013800138001"), QStringLiteral("定时"), {},
                                 QStringLiteral("20240305090000"));
    QCOMPARE(run(2, QStringLiteral("[小店]")), 2);
    QCOMPARE(m_db->status(a), QStringLiteral("发送成功"));
    QCOMPARE(m_db->status(b), QStringLiteral("发送成功"));
    // Gateway sends leave CommName null.
    QVERIFY(m_db->value(a, QStringLiteral("CommName")).isNull());

    const auto sends = calls(QStringLiteral("SmsSend"));
    QCOMPARE(sends.size(), 2);
    QCOMPARE(sends[0].params.value(QStringLiteral("SmsContent")).toString(), QStringLiteral("你好[小店]"));
    QCOMPARE(sends[0].params.value(QStringLiteral("ToPhoneList")).toStringList(),
             QStringList{QStringLiteral("13800138000")});
    QCOMPARE(sends[1].params.value(QStringLiteral("ToPhoneList")).toStringList(),
             QStringList{QStringLiteral("13800138001")});
    QCOMPARE(sends[1].params.value(QStringLiteral("Starttime")).toString(), QStringLiteral("20240305090000"));
    // Only one balance call per pass, however many rows it sends.
    QCOMPARE(calls(QStringLiteral("GetBalance")).size(), 1);
    QCOMPARE(m_state.sent.load(), 2);
    QCOMPARE(m_sink.outgoing[0].content, QStringLiteral("你好[小店]"));
    QCOMPARE(m_sink.outgoing[0].device, QString());
    QCOMPARE(m_sink.outgoing[0].status, QStringLiteral("发送成功"));
}

void TestGatewaySendPass::emptyQueueAsksNothing()
{
    QCOMPARE(run(), 0);
    // An empty queue does not even ask for the balance.
    QVERIFY(calls(QStringLiteral("GetBalance")).isEmpty());
    QVERIFY(calls(QStringLiteral("SmsSend")).isEmpty());
}

void TestGatewaySendPass::lowBalancePausesSending()
{
    // A balance of 9 makes the pass pause without posting, leaving the row unsent with its retries
    // untouched.
    m_sim.simulator().setBalance(QStringLiteral("sms"), QStringLiteral("shop"), 9);
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    QCOMPARE(run(), 0);
    QVERIFY(calls(QStringLiteral("SmsSend")).isEmpty());
    QCOMPARE(m_sink.pauses, 1);
    QCOMPARE(m_sink.networkEvents.size(), 1);
    QCOMPARE(m_sink.networkEvents.first().first, QStringLiteral("余额不足，无法发送"));
    QCOMPARE(m_sink.networkEvents.first().second, 3);
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(id), 0);
}

void TestGatewaySendPass::refusedSmsEndsThePassWithRetries_data()
{
    QTest::addColumn<QVariant>("retriesBefore");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("retriesAfter");
    // A null retries column counts as 0 and rises to 1 while the row stays unsent. A row already
    // at 1 reaches the limit of 2 and is marked failed, with its count still 1.
    QTest::newRow("first failure") << QVariant() << QStringLiteral("尚未发送") << 1;
    QTest::newRow("last attempt") << QVariant(1) << QStringLiteral("发送失败") << 1;
}

void TestGatewaySendPass::refusedSmsEndsThePassWithRetries()
{
    QFETCH(QVariant, retriesBefore);
    QFETCH(QString, status);
    QFETCH(int, retriesAfter);
    // Every SmsSend answers with result 4, and that code appears in the status text the sink
    // receives.
    m_sim.simulator().forceResult(QStringLiteral("SmsSend"), 4);
    const qint64 first = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"), retriesBefore);
    const qint64 second = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("y"));
    // The refusal ends the pass after the first row, so the second keeps 0 retries and only one
    // post is made.
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(first), status);
    QCOMPARE(m_db->retries(first), retriesAfter);
    QCOMPARE(m_db->status(second), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(second), 0);
    QCOMPARE(calls(QStringLiteral("SmsSend")).size(), 1);
    QCOMPARE(m_sink.outgoing.first().status, QStringLiteral("发送失败 4 其他错误"));
    QCOMPARE(m_state.failed.load(), 1);
}

void TestGatewaySendPass::tooLongNumberFailsWithoutCall()
{
    // A 21-digit number fails without a call. The pass stops after that row, and the 20-digit one
    // is sent by the second pass.
    const qint64 id = m_db->queue(QStringLiteral("138001380001380013800"), QStringLiteral("x"));
    const qint64 twenty = m_db->queue(QStringLiteral("13800138000138001380"), QStringLiteral("y"));
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(id), QStringLiteral("发送失败"));
    QCOMPARE(m_sink.outgoing.first().status, QStringLiteral("发送失败 号码格式有误"));
    QVERIFY(calls(QStringLiteral("SmsSend")).isEmpty());
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(twenty), QStringLiteral("发送成功"));
}

void TestGatewaySendPass::tooShortNumberFailsWithoutCall()
{
    const qint64 id = m_db->queue(QStringLiteral("1234"), QStringLiteral("x"));
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(id), QStringLiteral("发送失败"));
    // A number refused locally does not spend an attempt.
    QCOMPARE(m_db->retries(id), 0);
    QCOMPARE(m_sink.outgoing.first().status, QStringLiteral("发送失败 号码长度不足"));
    QVERIFY(calls(QStringLiteral("SmsSend")).isEmpty());
}

void TestGatewaySendPass::ambiguousOutcomeCountsAsAnAttempt_data()
{
    QTest::addColumn<GatewaySimulator::Fault>("fault");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("HTTP 500") << GatewaySimulator::Fault::Http500 << 0;
    QTest::newRow("dropped connection") << GatewaySimulator::Fault::Drop << 0;
    QTest::newRow("hang-up after sending") << GatewaySimulator::Fault::Hangup << 0;
    QTest::newRow("malformed reply") << GatewaySimulator::Fault::Malformed << 0;
    // No fault here; the 3000 ms delay exceeds the transport's 1500 ms timeout.
    QTest::newRow("timeout") << GatewaySimulator::Fault::None << 3000;
}

void TestGatewaySendPass::ambiguousOutcomeCountsAsAnAttempt()
{
    QFETCH(GatewaySimulator::Fault, fault);
    QFETCH(int, delayMs);
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    const qint64 next = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("y"));
    if (fault != GatewaySimulator::Fault::None)
        m_sim.simulator().injectFault(QStringLiteral("SmsSend"), fault, -1);
    if (delayMs)
        m_sim.simulator().setDelay(QStringLiteral("SmsSend"), delayMs);

    // Every pass posts the row once, and it ends after the retries, however long the
    // gateway keeps failing so.
    QCOMPARE(run(), 1);
    // First pass: the outcome is unknown, so the row stays unsent, one attempt is counted, and
    // sending pauses once.
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(id), 1);
    QCOMPARE(m_sink.pauses, 1);
    QCOMPARE(m_sink.networkEvents.size(), 1);
    QVERIFY(m_sink.networkEvents.first().first.startsWith(QStringLiteral("短信发送结果不明，暂停发送：")));
    QVERIFY(m_sink.outgoing.last().status.startsWith(QStringLiteral("发送失败")));
    // Without this wait, the next pass's post could queue behind a delayed reply still in
    // progress.
    waitUntilSimulatorIsFree(delayMs);
    QCOMPARE(run(), 1);
    // Second pass: the second unknown outcome uses up the 2 retries, so the row fails. The next
    // row is untouched, making two posts and two failures in all.
    QCOMPARE(m_db->status(id), QStringLiteral("发送失败"));
    QCOMPARE(m_db->status(next), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(next), 0);
    QCOMPARE(calls(QStringLiteral("SmsSend")).size(), 2);
    QCOMPARE(m_state.failed.load(), 2);

    // Once the gateway answers again the next row leaves. (A delayed answer keeps the
    // simulator's thread busy until it is over.)
    m_sim.simulator().setDelay(QStringLiteral("SmsSend"), 0);
    m_sim.simulator().injectFault(QStringLiteral("SmsSend"), GatewaySimulator::Fault::None);
    waitUntilSimulatorIsFree(delayMs);
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(next), QStringLiteral("发送成功"));
}

void TestGatewaySendPass::unreachableGatewayLeavesTheRowAsItWas()
{
    // Listening and then closing yields a local port that nothing serves, so connections to it are
    // refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"), 1);
    SmsRecordStore store(m_db->db());
    // The balance is asked first; a refused send after it must not spend the attempt.
    struct Refusing : SmsGateway
    {
        // A fixed balance lets the pass get past the balance check and reach send.
        int balance() override { return 1000; }
        int send(const QString&, const QString&, const QString&) override
        {
            // The call goes to the closed port and throws SoapError.
            return inner->SmsSend(QString(), QString(), QString(), QString(), QStringList());
        }
        ArrayOfStRecvSms receive() override { return {}; }
        std::shared_ptr<SmsService> inner;
    } refusing;
    refusing.inner = SmsService::create(
            false, QStringLiteral("http://127.0.0.1:%1/smsservice/Service.asmx").arg(port));
    // The pass lets the error out of a refused connection and leaves the row as it was: still
    // unsent, retries still 1, and no pause.
    QVERIFY_THROWS_EXCEPTION(SoapError, GatewaySendPass(store, m_state, m_sink).run(refusing, {}));
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(id), 1);
    QCOMPARE(m_sink.pauses, 0);
}

void TestGatewaySendPass::soapFaultCountsAsAnAttempt()
{
    // The fault carries the text the gateway reports, and -1 keeps it on every send.
    m_sim.simulator().injectFault(QStringLiteral("SmsSend"), GatewaySimulator::Fault::SoapFault, -1,
                                  QStringLiteral("内容含有非法字符"));
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    const qint64 next = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("y"));
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(id), 1);
    // The cell keeps what the gateway said, not a result code it never sent.
    QCOMPARE(m_sink.outgoing.last().status, QStringLiteral("发送失败 服务器报告错误：内容含有非法字符"));
    // The second fault exhausts the retries, and the row is marked failed.
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(id), QStringLiteral("发送失败"));
    // The row the gateway would not take no longer holds up the queue.
    m_sim.simulator().injectFault(QStringLiteral("SmsSend"), GatewaySimulator::Fault::None);
    // With the fault cleared, the next row leaves; both faulted passes count in failed.
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(next), QStringLiteral("发送成功"));
    QCOMPARE(m_state.failed.load(), 2);
}

void TestGatewaySendPass::hangupAfterTheRequestSendsOnce()
{
    // The balance check leaves a kept-alive connection; the gateway then takes the
    // SMS and hangs up before answering.
    m_sim.simulator().injectFault(QStringLiteral("SmsSend"), GatewaySimulator::Fault::Hangup, 1);
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    QCOMPARE(run(), 1);
    // One request, and the simulator keeps the SMS in its state, so the gateway took it even
    // though the client got no answer, and the client did not post again.
    QCOMPARE(calls(QStringLiteral("SmsSend")).size(), 1);
    QCOMPARE(m_sim.simulator().state().value(QStringLiteral("sent")).toArray().size(), 1);
    // An outcome never answered stays open: unsent, one attempt counted.
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(id), 1);
}

void TestGatewaySendPass::badQueueDataEndsSentOrFailed_data()
{
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("status");
    // An empty sentText means no SmsSend is expected; otherwise it is the exact content the
    // gateway must receive.
    QTest::addColumn<QString>("sentText");
    // Empty, null and letter-only numbers all fail without a call.
    QTest::newRow("empty number") << QVariant(QString()) << QStringLiteral("x") << QStringLiteral("发送失败")
                                  << QString();
    QTest::newRow("null number") << QVariant() << QStringLiteral("x") << QStringLiteral("发送失败")
                                 << QString();
    QTest::newRow("letters") << QVariant(QStringLiteral("abcdefghijk")) << QStringLiteral("x")
                             << QStringLiteral("发送失败") << QString();
    QTest::newRow("10000 characters")
            << QVariant(QStringLiteral("13800138000")) << QString(10000, QLatin1Char('a'))
            << QStringLiteral("发送成功") << QString(10000, QLatin1Char('a'));
    // The content is cut at the NUL, so only the text before it is sent.
    QTest::newRow("NUL inside") << QVariant(QStringLiteral("13800138000"))
                                << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                << QStringLiteral("发送成功") << QStringLiteral("ab");
    // Control characters are dropped from the sent text.
    QTest::newRow("control characters")
            << QVariant(QStringLiteral("13800138000"))
            << QStringLiteral("a") + QChar(0x1B) + QStringLiteral("b") + QChar(0x07)
            << QStringLiteral("发送成功") << QStringLiteral("ab");
    // Characters outside GBK pass through unchanged.
    QTest::newRow("not GBK") << QVariant(QStringLiteral("13800138000")) << QStringLiteral("😀 ☃ ﷺ")
                             << QStringLiteral("发送成功") << QStringLiteral("😀 ☃ ﷺ");
}

void TestGatewaySendPass::badQueueDataEndsSentOrFailed()
{
    QFETCH(QVariant, number);
    QFETCH(QString, content);
    QFETCH(QString, status);
    QFETCH(QString, sentText);
    const qint64 id = m_db->queueRaw(number, content, QStringLiteral("many"));
    // One pass with 1 retry moves the row to its final status.
    run(1);
    QCOMPARE(m_db->status(id), status);
    const auto sends = calls(QStringLiteral("SmsSend"));
    QCOMPARE(sends.size(), sentText.isNull() ? 0 : 1);
    if (!sentText.isNull())
        QCOMPARE(sends.first().params.value(QStringLiteral("SmsContent")).toString(), sentText);
    // A second pass finds nothing, so no bad row stays in the queue.
    QCOMPARE(run(1), 0);
}

void TestGatewaySendPass::stopRequestEndsAfterTheSmsInHand()
{
    const qint64 first = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    const qint64 second = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("y"));
    // A stop requested before the pass still lets the first SMS go, then ends the pass.
    m_state.stopRequest = true;
    QCOMPARE(run(), 1);
    QCOMPARE(m_db->status(first), QStringLiteral("发送成功"));
    QCOMPARE(m_db->status(second), QStringLiteral("尚未发送"));
}

void TestGatewaySendPass::gatewayNumber_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sent");
    // In these rows, a leading 86 is dropped, and a trunk zero is dropped before 13x and 18x
    // numbers.
    QTest::newRow("country code") << QStringLiteral("8613800138000") << QStringLiteral("13800138000");
    QTest::newRow("trunk zero before mobile")
            << QStringLiteral("013800138000") << QStringLiteral("13800138000");
    QTest::newRow("trunk zero before 18x") << QStringLiteral("018912345678") << QStringLiteral("18912345678");
    // Fixed-line numbers such as 021 and 010 keep their zero, and dashes are removed.
    QTest::newRow("fixed line keeps its zero")
            << QStringLiteral("02188886666") << QStringLiteral("02188886666");
    QTest::newRow("Beijing keeps its zero") << QStringLiteral("01088886666") << QStringLiteral("01088886666");
    QTest::newRow("dashes") << QStringLiteral("138-0013-8000") << QStringLiteral("13800138000");
}

void TestGatewaySendPass::gatewayNumber()
{
    QFETCH(QString, stored);
    QFETCH(QString, sent);
    QCOMPARE(GatewaySendPass::gatewayNumber(stored), sent);
}

// Runs on a QCoreApplication. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_GUILESS_MAIN(TestGatewaySendPass)
#include "tst_gatewaysendpass.moc"
