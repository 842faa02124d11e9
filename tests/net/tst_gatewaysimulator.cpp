/*
 * Tests the gateway simulator in three ways. Its HTTP control API under /control/ takes JSON posts
 * answered 200, or 400 for bad input, and answers GETs with JSON. The SmsService and TeleService
 * clients speak SOAP to it. It also runs as a standalone executable loading a state file. init
 * resets the simulator through the control API and adds the sms account demo/pw with a balance of
 * 25, so every test starts from that balance. Forced results and faults make an operation return a
 * chosen code, raise a SOAP fault or drop the connection, and the request log shows what each
 * client sent.
 */
#include "SimulatorThread.h"
#include "net/HttpTransport.h"
#include "net/PasswordDigest.h"
#include "net/SmsService.h"
#include "net/SoapError.h"
#include "net/TeleService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// The simulator as tests and demos drive it: its control API over HTTP, its account
// rules, and the executable with a state file.
class TestGatewaySimulator : public QObject
{
    Q_OBJECT

private:
    SimulatorThread m_sim;
    HttpTransport m_http;
    // The clients send this digest of "pw" as the password, never the plain text.
    QString m_digest = PasswordDigest::of(u"pw"_s);

    void controlApiSteps();
    void teleControlSteps();

    HttpTransport::Reply control(const QString& path, const QJsonObject& body)
    {
        // Every control call is a POST of a JSON body to /control/<path>; the reply's status is
        // what tests compare.
        return m_http.post(QUrl(m_sim.baseUrl() + u"/control/"_s + path), QJsonDocument(body).toJson(),
                           {{"Content-Type", "application/json"}});
    }
    QJsonDocument getJson(const QString& path)
    {
        // A body that is not JSON gives a null document, so the comparisons that follow fail
        // instead of crashing.
        return QJsonDocument::fromJson(m_http.get(QUrl(m_sim.baseUrl() + u"/control/"_s + path)).body);
    }
    std::shared_ptr<SmsService> sms()
    {
        // Each call builds a new client pointing at the simulator's SMS service path.
        return SmsService::create(true, m_sim.baseUrl() + u"/smsservice/Service.asmx?WSDL"_s);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start() != 0); }
    void init()
    {
        QCOMPARE(control(u"reset"_s, {}).status, 200);
        QCOMPARE(control(u"account"_s, {{u"service"_s, u"sms"_s},
                                        {u"user"_s, u"demo"_s},
                                        {u"password"_s, u"pw"_s},
                                        {u"balance"_s, 25}})
                         .status,
                 200);
    }

    void controlApi();
    void teleControl();
    void smsRules_data();
    void smsRules();
    void stateRoundTrip();
    void executableServesStateFile();
};

void TestGatewaySimulator::controlApi()
{
    // The steps live in a helper so that a SoapError thrown by a client becomes a test failure
    // with its message, not an exception escaping the slot.
    try {
        controlApiSteps();
    } catch (const SoapError& e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestGatewaySimulator::teleControl()
{
    try {
        teleControlSteps();
    } catch (const SoapError& e) {
        QFAIL(qPrintable(e.message()));
    }
}

// The tele-service windows' needs: charges over a range, a refused file type, and
// conference states that stay as set instead of moving on with each query.
void TestGatewaySimulator::teleControlSteps()
{
    // A tele account "t" with a balance of 1000, separate from init's sms account.
    QCOMPARE(control(u"account"_s, {{u"service"_s, u"tele"_s},
                                    {u"user"_s, u"t"_s},
                                    {u"password"_s, u"pw"_s},
                                    {u"balance"_s, 1000}})
                     .status,
             200);
    const auto tele = TeleService::create(true, m_sim.baseUrl() + u"/interface/Service.asmx?WSDL"_s);
    const QJsonObject record{
            {u"CallerID"_s, u"010"_s}, {u"CalledID"_s, u"139"_s}, {u"RecTime"_s, u"2026-05-01 08:00:00"_s},
            {u"HoldTime"_s, 61},       {u"FeeCode"_s, 125},       {u"fl"_s, 12},
            {u"Flag_ID"_s, 5},         {u"Result"_s, 0}};
    // Fee records are injected per user; an unknown user is refused with 400.
    QCOMPARE(control(u"fee"_s, {{u"user"_s, u"t"_s}, {u"record"_s, record}}).status, 200);
    QCOMPARE(control(u"fee"_s, {{u"user"_s, u"nobody"_s}, {u"record"_s, record}}).status, 400);
    // Only the first search range contains the record's time, so the second, one day later,
    // returns nothing.
    ArrayOfReturnFeeRecord fees =
            tele->clientFeeRecordSearch(u"t"_s, m_digest, u"2026-05-01"_s, u"2026-05-02"_s, u"0"_s);
    QCOMPARE(fees.size(), 1);
    QCOMPARE(fees[0].FeeCode, 125);
    QCOMPARE(tele->clientFeeRecordSearch(u"t"_s, m_digest, u"2026-05-02"_s, u"2026-05-03"_s, u"0"_s).size(),
             0);

    // The allowed type ".DOC" also admits ".doc", so the match ignores case; ".txt" gets the
    // refused-file-type answer.
    QCOMPARE(control(u"uploadtypes"_s, {{u"types"_s, QJsonArray{u".DOC"_s}}}).status, 200);
    QCOMPARE(tele->UploadFile(u"t"_s, m_digest, "x", u".txt"_s, 2), TeleService::refusedFileType());
    QVERIFY(tele->UploadFile(u"t"_s, m_digest, "x", u".doc"_s, 2) != TeleService::refusedFileType());

    // A conference with caller 010 and callees 139 and 138; state queries list the caller first,
    // then the callees in order.
    const ConfResult conference = tele->AddConfMeeting(u"t"_s, m_digest, u"010"_s, {u"139"_s, u"138"_s});
    QCOMPARE(conference.Result, 0);
    // Sets callee 139 to state 2; an unknown task ID is refused with 400.
    QCOMPARE(control(u"callstate"_s,
                     {{u"task"_s, conference.ConfTaskID}, {u"phone"_s, u"139"_s}, {u"state"_s, 2}})
                     .status,
             200);
    QCOMPARE(
            control(u"callstate"_s, {{u"task"_s, u"none"_s}, {u"phone"_s, u"139"_s}, {u"state"_s, 2}}).status,
            400);
    // Four queries in a row return the same states, caller 0, 139 at 2 and 138 at 0, so they do
    // not move on when polled.
    for (int query = 0; query < 4; ++query) {
        const ArrayOfConfStateResult states = tele->ConfStateSearch(u"t"_s, m_digest, conference.ConfTaskID);
        QCOMPARE(states.size(), 3);
        QCOMPARE(states[0].CallPhone, u"010"_s);
        QCOMPARE(states[0].Result, 0);
        QCOMPARE(states[1].Result, 2);
        QCOMPARE(states[2].Result, 0);
    }
}

void TestGatewaySimulator::controlApiSteps()
{
    const auto service = sms();
    // Starting balance 25. After the balance is set to 1575, one message to one recipient leaves
    // 1565, a price of 10 per message.
    QCOMPARE(service->GetBalance(u"demo"_s, m_digest), 25);
    QCOMPARE(control(u"balance"_s, {{u"user"_s, u"demo"_s}, {u"balance"_s, 1575}}).status, 200);
    QCOMPARE(service->SmsSend(u"demo"_s, m_digest, {}, u"hi"_s, {u"139"_s}), 0);
    QCOMPARE(getJson(u"balance?service=sms&user=demo"_s).object().value(u"balance"_s).toInt(), 1565);

    QCOMPARE(control(u"incoming"_s,
                     {{u"user"_s, u"demo"_s}, {u"fromtel"_s, u"138"_s}, {u"smsmsg"_s, u"你好"_s}})
                     .status,
             200);
    const ArrayOfStRecvSms received = service->GetRecvSMS(u"demo"_s, m_digest);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].smsmsg, u"你好"_s);
    QVERIFY(!received[0].recvtime.isEmpty());

    // A forced result of 3 replaces the real answer until a null result clears it, after which the
    // real 0 comes back.
    control(u"force"_s, {{u"operation"_s, u"SmsSend"_s}, {u"result"_s, 3}});
    QCOMPARE(service->SmsSend(u"demo"_s, m_digest, {}, u"hi"_s, {u"139"_s}), 3);
    control(u"force"_s, {{u"operation"_s, u"SmsSend"_s}, {u"result"_s, QJsonValue::Null}});
    QCOMPARE(service->SmsSend(u"demo"_s, m_digest, {}, u"hi"_s, {u"139"_s}), 0);

    // A soapfault with text reaches the client as SoapError of kind Fault, with that text as
    // detail. An unknown kind is refused with 400.
    control(u"fault"_s,
            {{u"operation"_s, u"GetBalance"_s}, {u"kind"_s, u"soapfault"_s}, {u"text"_s, u"维护"_s}});
    try {
        service->GetBalance(u"demo"_s, m_digest);
        QFAIL("no fault");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::Fault);
        QCOMPARE(e.detail(), u"维护"_s);
    }
    QCOMPARE(control(u"fault"_s, {{u"kind"_s, u"earthquake"_s}}).status, 400);

    // Control calls are not logged. After an entry with no operation name come the six SOAP calls
    // in order, so index 2 is the first SmsSend.
    const QJsonArray requests = getJson(u"requests"_s).array();
    QStringList operations;
    for (const QJsonValue& r : requests)
        operations.append(r.toObject().value(u"operation"_s).toString());
    QCOMPARE(operations, (QStringList{QString(), u"GetBalance"_s, u"SmsSend"_s, u"GetRecvSMS"_s, u"SmsSend"_s,
                                      u"SmsSend"_s, u"GetBalance"_s}));
    const QJsonObject send = requests.at(2).toObject();
    QCOMPARE(send.value(u"params"_s).toObject().value(u"ToPhoneList"_s).toArray().first().toString(),
             u"139"_s);
    QCOMPARE(send.value(u"headers"_s).toObject().value(u"SOAPAction"_s).toString(),
             u"\"http://tempuri.org/SmsSend\""_s);
    QVERIFY(send.value(u"body"_s).toString().contains(u"<SmsContent>hi</SmsContent>"_s));

    // The requests log is GET-only, so a POST to it is refused, as is any unknown control path.
    QCOMPARE(m_http.post(QUrl(m_sim.baseUrl() + u"/control/requests"_s), {}, {}).status, 400);
    QCOMPARE(control(u"nonsense"_s, {}).status, 400);

    // A hang-up loses the answer, not the SMS: the gateway sent and charged it, and the
    // client hears of a dropped connection, not of a refusal.
    const auto balanceNow = [&] {
        return getJson(u"balance?service=sms&user=demo"_s).object().value(u"balance"_s).toInt();
    };
    const int before = balanceNow();
    QCOMPARE(control(u"fault"_s, {{u"operation"_s, u"SmsSend"_s}, {u"kind"_s, u"hangup"_s}}).status, 200);
    try {
        service->SmsSend(u"demo"_s, m_digest, {}, u"hi"_s, {u"139"_s});
        QFAIL("no hang-up");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::Dropped);
    }
    // The hang-up still charged 10, even though the client saw a Dropped error.
    QCOMPARE(balanceNow(), before - 10);
}

void TestGatewaySimulator::smsRules_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("balanceAfter");
    // With a balance of 25 and a price of 10: a send leaves 15; a wrong password gives 1, a
    // disabled account 2, three recipients costing 30 give 3, and no recipient gives 4. Every
    // refusal leaves 25.
    QTest::newRow("sent") << u"pw"_s << QStringList{u"139"_s} << u"hi"_s << false << 0 << 15;
    QTest::newRow("wrong password") << u"x"_s << QStringList{u"139"_s} << u"hi"_s << false << 1 << 25;
    QTest::newRow("disabled") << u"pw"_s << QStringList{u"139"_s} << u"hi"_s << true << 2 << 25;
    QTest::newRow("balance too low") << u"pw"_s << QStringList{u"1"_s, u"2"_s, u"3"_s} << u"hi"_s << false
                                     << 3 << 25;
    QTest::newRow("no recipient") << u"pw"_s << QStringList{} << u"hi"_s << false << 4 << 25;
}

void TestGatewaySimulator::smsRules()
{
    QFETCH(QString, password);
    QFETCH(QStringList, phones);
    QFETCH(QString, content);
    QFETCH(bool, disabled);
    QFETCH(int, result);
    QFETCH(int, balanceAfter);
    // Set directly on the simulator object, not through the HTTP control API.
    m_sim.simulator().setDisabled(u"sms"_s, u"demo"_s, disabled);
    QCOMPARE(sms()->SmsSend(u"demo"_s, PasswordDigest::of(password), {}, content, phones), result);
    // An account that does not exist reads as -1, which no row expects.
    QCOMPARE(m_sim.simulator().balance(u"sms"_s, u"demo"_s).value_or(-1), balanceAfter);
}

void TestGatewaySimulator::stateRoundTrip()
{
    // A posted state replaces the whole simulator state; the plain password comes back only as its
    // digest.
    const QJsonObject state{
            {u"smsPrice"_s, 7},
            {u"accounts"_s, QJsonArray{QJsonObject{{u"service"_s, u"tele"_s},
                                                   {u"user"_s, u"t"_s},
                                                   {u"password"_s, u"pw"_s},
                                                   {u"balance"_s, 99}}}},
    };
    QCOMPARE(control(u"state"_s, state).status, 200);
    const QJsonObject back = getJson(u"state"_s).object();
    QCOMPARE(back.value(u"smsPrice"_s).toInt(), 7);
    const QJsonObject account = back.value(u"accounts"_s).toArray().first().toObject();
    QCOMPARE(account.value(u"digest"_s).toString(), m_digest);
    QCOMPARE(account.value(u"balance"_s).toInt(), 99);
    // An account with the unknown service "fax" makes the whole state refused, and the earlier
    // state stays.
    QCOMPARE(control(u"state"_s, {{u"accounts"_s, QJsonArray{QJsonObject{{u"service"_s, u"fax"_s}}}}}).status,
             400);
    // A refused state leaves the one before.
    QCOMPARE(m_sim.simulator().balance(u"tele"_s, u"t"_s).value_or(-1), 99);
}

void TestGatewaySimulator::executableServesStateFile()
{
    QProcess sim;
    // Port 0 lets the executable pick a free port, which it prints in its startup banner.
    sim.start(qEnvironmentVariable("VELMORA_BINARY_DIR") + u"/bin/velmora-gateway-sim"_s,
              {u"--port"_s, u"0"_s, u"--state"_s,
               qEnvironmentVariable("VELMORA_SOURCE_DIR") + u"/tools/gateway-sim/demo-state.json"_s});
    QVERIFY(sim.waitForReadyRead(10000));
    const QString banner = QString::fromUtf8(sim.readAllStandardOutput());
    // Takes the digits after the first colon that is directly followed by digits; "http:" is
    // followed by "/" and never matches.
    const QRegularExpressionMatch port = QRegularExpression(u":(\\d+)"_s).match(banner);
    QVERIFY2(port.hasMatch(), qPrintable(banner));
    const QString base = u"http://127.0.0.1:"_s + port.captured(1);
    const auto tele = TeleService::create(true, base + u"/interface/Service.asmx?WSDL"_s);
    // The demo state file is expected to hold a tele account "demo" with password "demo123", whose
    // balance is returned as text.
    const ClientBalance balance = tele->getUserAccountBalance(u"demo"_s, PasswordDigest::of(u"demo123"_s));
    // The process is stopped before the comparison, since a failing QCOMPARE returns at once and
    // would leave it running.
    sim.kill();
    sim.waitForFinished();
    QCOMPARE(balance.feecode, u"1050"_s);
}

QTEST_GUILESS_MAIN(TestGatewaySimulator)
#include "tst_gatewaysimulator.moc"
