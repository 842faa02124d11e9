/*
 * Checks the logic behind the network call, conference, fax and billing features directly in this
 * process against a gateway simulator running in its own thread. Before each test the fixture sets
 * up the tele account and gateway settings, sets the call-back prefix, resets the simulator to one
 * funded account and fixes the clock at fixedNow; cleanup undoes these steps in reverse. Most
 * tests follow the flow the features expose: check the input, build a request, send it through a
 * static call, then apply the result to the database and session. After that they look at the
 * message returned, the parameters the simulator recorded last, and the rows logged in ip_task.
 */
#include "GatewayFixture.h"
#include "SimulatorThread.h"
#include "TaskRows.h"
#include "net/BillingLog.h"
#include "net/ConferenceSession.h"
#include "net/FaxSubmission.h"
#include "net/NetworkCall.h"
#include "net/NumberHistory.h"
#include "util/Clock.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// Changes the program's settings or interface before a check runs.
using Setup = std::function<void()>;
Q_DECLARE_METATYPE(Setup)

namespace {

// 2026-05-01 09:30:00, which appears as the task creation time and as the fax msgid
// 20260501093000.
const QDateTime fixedNow(QDate(2026, 5, 1), QTime(9, 30, 0));

// A gateway 2 address made only of blanks is reported by the checks as an incomplete account.
void breakAccount()
{
    GatewaySettings::update([](GatewaySettings& s) { s.gateway2.address = u"  "_s; });
}

// With no tele-service interface the checks report that the computer is offline.
void dropInterface()
{
    GatewayProxies::setTeleService(nullptr);
}

// FeeCode is in hundredths and fl is shown divided by 100, so fl 12 is displayed as the rate 0.12.
returnFeeRecord fee(const QString& time, int flag, int seconds, int hundredths)
{
    returnFeeRecord r;
    r.RecTime = time;
    r.CallerID = u"01058880000"_s;
    r.CalledID = u"13800138000"_s;
    r.Flag_ID = flag;
    r.HoldTime = seconds;
    r.FeeCode = hundredths;
    r.fl = 12;
    return r;
}

} // namespace

// The logic of the tele-service windows against the gateway simulator, without a
// window: what is checked, what is sent, what is logged in ip_task and shown.
class TestTeleServices : public QObject
{
    Q_OBJECT

private:
    SimulatorThread m_sim;
    GatewayFixture m_fixture;
    // Holds the number history files and fax files written by the tests.
    QTemporaryDir m_files;

    GatewaySimulator& sim() { return m_sim.simulator(); }
    QSqlDatabase& db() { return m_fixture.db(); }
    // Scans from the newest request, so repeated operations report their latest parameters; it
    // returns an empty map if the operation was never sent.
    QVariantMap lastParams(const QString& operation)
    {
        const QList<GatewaySimulator::RecordedRequest> requests = sim().requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it)
            if (it->operation == operation)
                return it->params;
        return {};
    }
    // Creates or overwrites the file in the temporary directory and returns its full path for use
    // as a fax file.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(m_files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start() != 0); }
    // The account is added after reset because reset clears it; fixing the clock makes creation
    // times and fax ids predictable.
    void init()
    {
        const QString problem = m_fixture.setUp(u"tele"_s, m_sim.baseUrl());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // This prefix appears later as the fax's hfrom and Callingid.
        GatewaySettings::update([](GatewaySettings& s) { s.callBackPrefix = u"01058880000"_s; });
        sim().reset();
        sim().addAccount(u"tele"_s, u"tdemo"_s, u"old"_s, 1050);
        Clock::setFixed(fixedNow);
    }
    void cleanup()
    {
        Clock::reset();
        m_fixture.tearDown();
    }

    void callChecks_data();
    void callChecks();
    void callIsLoggedWithDigitsOnly();
    void refusedCallIsNotLogged();
    void historiesKeepTwentyAcrossRuns();
    void pickedNumbersGoOnTopOfTheHistory();

    void conferenceList();
    void conferenceStartsAndFollowsTheHost();
    void conferenceChecks();
    void conferenceStateTexts_data();
    void conferenceStateTexts();

    void faxChecks_data();
    void faxChecks();
    void faxTiming_data();
    void faxTiming();
    void faxIsUploadedSentAndLogged();
    void faxRefusals();
    void faxImport();

    void billingRequestRange();
    void billingListTotalsAndTypes();
    void billingFetchesTheRangeAndBalance();
};

// check and checkDial differ only in the account test: dialing ignores it, so an incomplete
// account yields an empty dial message.
void TestTeleServices::callChecks_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("windowText");
    QTest::addColumn<QString>("dialText");
    const Setup none = [] {};
    const QString account = u"请输入正确的用户名和密码！\r\r如果您需要开通此功能，请与我们联系！"_s;
    const QString offline = u"呼叫失败，请检查计算机是否联网!"_s;
    const QString missing = u"呼叫失败，必须输入本机号码和对方号码！"_s;
    QTest::newRow("ready") << none << u"010-5888"_s << u"139"_s << QString() << QString();
    // The dial operation does not look at the account.
    QTest::newRow("account incomplete") << Setup(breakAccount) << u"1"_s << u"2"_s << account << QString();
    // A number made only of blanks counts as missing.
    QTest::newRow("no local number") << none << u" "_s << u"2"_s << u"请输入本机号码，固话请加区号！"_s
                                     << missing;
    QTest::newRow("no other number") << none << u"1"_s << QString() << u"请输入对方号码，固话请加区号！"_s
                                     << missing;
    QTest::newRow("no interface") << Setup(dropInterface) << u"1"_s << u"2"_s << offline << offline;
}

void TestTeleServices::callChecks()
{
    QFETCH(Setup, setup);
    QFETCH(QString, local);
    QFETCH(QString, other);
    QFETCH(QString, windowText);
    QFETCH(QString, dialText);
    setup();
    QCOMPARE(NetworkCall::messageFor(NetworkCall::check(local, other)).text, windowText);
    QCOMPARE(NetworkCall::messageFor(NetworkCall::checkDial(local, other)).text, dialText);
}

// The task id is -999 until a call succeeds; it then takes the gateway's CallTaskID, which is also
// the id of the logged row.
void TestTeleServices::callIsLoggedWithDigitsOnly()
{
    NetworkCall call(m_files.filePath(u"local.txt"_s), m_files.filePath(u"other.txt"_s));
    QCOMPARE(call.taskId(), u"-999"_s);
    // Dashes and spaces are stripped in the request: both the sent numbers and the logged
    // fromtel/totel hold digits only.
    const NetworkCall::Request request = NetworkCall::request(u"010-5888 1234"_s, u" 139 0013 8000"_s);
    const CallResult result = NetworkCall::call(request);
    const TeleMessage message = call.apply(db(), request, result);
    QCOMPARE(message.text, u"呼叫请求已发送，正在接通电话，请稍候！"_s);
    QCOMPARE(message.icon, TeleMessage::Icon::Information);

    const QVariantMap sent = lastParams(u"CallTelephone"_s);
    QCOMPARE(sent.value(u"callerid"_s).toString(), u"01058881234"_s);
    QCOMPARE(sent.value(u"calledid"_s).toString(), u"13900138000"_s);
    QCOMPARE(sent.value(u"Circle"_s).toString(), u"tdemo"_s);
    QCOMPARE(sent.value(u"Pwd"_s).toString(), PasswordDigest::of(u"old"_s));

    const QList<TaskRow> rows = taskRows(db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].taskId, result.CallTaskID);
    QCOMPARE(call.taskId(), result.CallTaskID);
    QCOMPARE(rows[0].fromtel, u"01058881234"_s);
    QCOMPARE(rows[0].totel, u"13900138000"_s);
    QCOMPARE(rows[0].flag, 1);
    QCOMPARE(rows[0].status, 0);
    // The creation time comes from the fixed clock, and presave1 stays null for calls.
    QCOMPARE(rows[0].createDate, u"2026-05-01 09:30:00"_s);
    QVERIFY(rows[0].presave1.isNull());
}

// A first successful call sets the task id; re-adding the simulator account with a different
// password makes the stored digest fail. The refusal then resets the id to -999 and adds no second
// row.
void TestTeleServices::refusedCallIsNotLogged()
{
    NetworkCall call(m_files.filePath(u"local.txt"_s), m_files.filePath(u"other.txt"_s));
    const NetworkCall::Request first = NetworkCall::request(u"1"_s, u"2"_s);
    call.apply(db(), first, NetworkCall::call(first));
    QVERIFY(call.taskId() != u"-999"_s);

    sim().addAccount(u"tele"_s, u"tdemo"_s, u"other password"_s, 1050);
    const NetworkCall::Request second = NetworkCall::request(u"1"_s, u"2"_s);
    const TeleMessage message = call.apply(db(), second, NetworkCall::call(second));
    QCOMPARE(message.text, u"呼叫失败，请检查用户名和密码是否正确！"_s);
    QCOMPARE(message.icon, TeleMessage::Icon::Error);
    QCOMPARE(call.taskId(), u"-999"_s);
    QCOMPARE(taskRows(db()).size(), 1);
}

// Remembers 25 padded pairs, e.g. i = 5 gives " 010588805 " and "1395"; the blanks are trimmed.
// All 25 are kept in memory, but after saving and loading again only NumberHistory::kept remain,
// from 010588800 through 010588819.
void TestTeleServices::historiesKeepTwentyAcrossRuns()
{
    const QString localPath = m_files.filePath(u"Config/localnbr.txt"_s);
    const QString otherPath = m_files.filePath(u"Config/Tonbr.txt"_s);
    {
        NetworkCall call(localPath, otherPath);
        for (int i = 0; i < 25; ++i)
            call.remember(u" 0105888%1 "_s.arg(i, 2, 10, QLatin1Char('0')), u"139%1"_s.arg(i));
        // Known numbers are not added twice.
        call.remember(u"010588800"_s, u"1390"_s);
        QCOMPARE(call.localNumbers().entries().size(), 25);
        QString error;
        QVERIFY2(call.saveHistories(&error), qPrintable(error));
    }
    NetworkCall next(localPath, otherPath);
    QCOMPARE(next.localNumbers().entries().size(), NumberHistory::kept);
    QCOMPARE(next.localNumbers().entries().first(), u"010588800"_s);
    QCOMPARE(next.localNumbers().entries().last(), u"010588819"_s);
    QCOMPARE(next.otherNumbers().entries().size(), NumberHistory::kept);
}

// addPicked returns nothing on success; each picked number is put above the one before, giving
// 138, 139, then the older 0105. An empty pick returns a warning instead.
void TestTeleServices::pickedNumbersGoOnTopOfTheHistory()
{
    NetworkCall call(m_files.filePath(u"local.txt"_s), m_files.filePath(u"other.txt"_s));
    call.remember(u"1"_s, u"0105"_s);
    QVERIFY(!call.addPicked({u"139"_s, u"138"_s}));
    QCOMPARE(call.otherNumbers().entries(), (QStringList{u"138"_s, u"139"_s, u"0105"_s}));
    const std::optional<TeleMessage> warning = call.addPicked({});
    QVERIFY(warning);
    QCOMPARE(warning->text, u"该客户无电话号码或没有选择客户！"_s);
}

// Typed numbers are stored as digits, so "01058880001" is a duplicate of "010-5888 0001"; removeAt
// and clear change the participant model's row count.
void TestTeleServices::conferenceList()
{
    ConferenceSession session;
    QVERIFY(!session.addTyped(u"010-5888 0001"_s));
    const std::optional<TeleMessage> duplicate = session.addTyped(u"01058880001"_s);
    QVERIFY(duplicate);
    QCOMPARE(duplicate->text, u"该号码已参会人员中！"_s);
    // The presence test takes the number as picked, the row its digits: a picked
    // "010-58880001" is not found and comes in a second time.
    QVERIFY(!session.addPicked({u"01058880001"_s, u"139-0013-8000"_s, u"010-58880001"_s},
                               {u"甲"_s, u"乙"_s, u"丙"_s}));
    const QList<TeleNumberListModel::Row>& rows = session.participants().rows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].number, u"13900138000"_s);
    QCOMPARE(rows[1].name, u"乙"_s);
    QCOMPARE(rows[2].number, u"01058880001"_s);
    QCOMPARE(session.addPicked({}, {})->text, u"该客户无电话号码或没有选择客户！"_s);
    session.removeAt(0);
    QCOMPARE(session.participants().rowCount(), 2);
    session.clear();
    QCOMPARE(session.participants().rowCount(), 0);
}

// Starts a conference with the host listed among the participants, then drives call states in the
// simulator and applies two polls. The first poll leaves it running; the second, after the host
// hangs up, ends it.
void TestTeleServices::conferenceStartsAndFollowsTheHost()
{
    ConferenceSession session;
    // The host is also listed, and is shown like any participant.
    for (const QString& n : {u"13900000001"_s, u"13900000002"_s, u"010-5888 0000"_s})
        session.addTyped(n);
    QCOMPARE(session.check(u"010 5888 0000"_s), ConferenceSession::Problem::None);
    const ConferenceSession::Request request = session.request(u"010 5888 0000"_s);
    const TeleMessage started =
            session.apply(db(), request, ConferenceSession::start(request), u"010 5888 0000 "_s);
    QCOMPARE(started.text, u"电话会议请求已发送成功，请稍候！"_s);
    QVERIFY(session.running());
    QCOMPARE(session.hostNumbers(), QStringList{u"010 5888 0000"_s});
    QCOMPARE(lastParams(u"AddConfMeeting"_s).value(u"callerid"_s).toString(), u"01058880000"_s);
    QCOMPARE(lastParams(u"AddConfMeeting"_s).value(u"arrPhone"_s).toStringList(),
             (QStringList{u"13900000001"_s, u"13900000002"_s, u"01058880000"_s}));
    const QList<TaskRow> rows = taskRows(db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].flag, 3);
    QCOMPARE(rows[0].fromtel, u"01058880000"_s);
    // totel lists the participants' digits in order, each followed by a comma.
    QCOMPARE(rows[0].totel, u"13900000001,13900000002,01058880000,"_s);
    QCOMPARE(rows[0].taskId, session.taskId());

    // A running conference cannot be started again.
    QCOMPARE(session.check(u"1"_s), ConferenceSession::Problem::Running);
    QCOMPARE(ConferenceSession::messageFor(ConferenceSession::Problem::Running).text,
             u"会议正在进行中！\r如要结束会议，请挂机！"_s);

    const QString task = session.taskId();
    QVERIFY(sim().setCallState(task, u"01058880000"_s, ConferenceSession::Online));
    QVERIFY(sim().setCallState(task, u"13900000001"_s, ConferenceSession::Calling));
    QVERIFY(sim().setCallState(task, u"13900000002"_s, 7));
    // The poll request exists only while a conference runs; after it ends pollRequest returns
    // nothing.
    std::optional<ConferenceSession::PollRequest> poll = session.pollRequest();
    QVERIFY(poll);
    ConferenceSession::PollOutcome outcome = session.applyPoll(ConferenceSession::poll(*poll));
    // The caption reports the host's state. Rows keep their list order, so the host, third in the
    // list, shows online; an unknown code 7 is shown with the code.
    QCOMPARE(outcome.caption.value_or(QString()), u"主持人：在线"_s);
    QVERIFY(!outcome.finished);
    QCOMPARE(session.participants().rows()[0].state, u"正在呼叫"_s);
    QCOMPARE(session.participants().rows()[1].state, u"未知状态(7)"_s);
    QCOMPARE(session.participants().rows()[2].state, u"在线"_s);

    // The host hanging up ends the conference for everyone: finished is set, the session stops
    // running and every row shows disconnected.
    QVERIFY(sim().setCallState(task, u"01058880000"_s, ConferenceSession::HungUp));
    outcome = session.applyPoll(ConferenceSession::poll(*poll));
    QCOMPARE(outcome.caption.value_or(QString()), u"会议结束！"_s);
    QVERIFY(outcome.finished);
    QVERIFY(!session.running());
    QVERIFY(!session.pollRequest());
    for (const TeleNumberListModel::Row& row : session.participants().rows())
        QCOMPARE(row.state, u"断线"_s);
}

// Runs the start checks in order: blank host, incomplete account, missing interface. The fixture
// is then rebuilt so that only the disabled simulator account causes the refusal.
void TestTeleServices::conferenceChecks()
{
    ConferenceSession session;
    QCOMPARE(ConferenceSession::messageFor(session.check(u" "_s)).text,
             u"请输入主持人号码，固话请加区号！"_s);
    breakAccount();
    QCOMPARE(session.check(u"1"_s), ConferenceSession::Problem::MissingAccount);
    dropInterface();
    QCOMPARE(ConferenceSession::messageFor(ConferenceSession::checkInterface()).text,
             u"电话会议申请失败，请检查计算机是否联网!"_s);

    // A refused request leaves the session idle, and is not logged.
    m_fixture.tearDown();
    QVERIFY(m_fixture.setUp(u"tele"_s, m_sim.baseUrl()).isEmpty());
    sim().setDisabled(u"tele"_s, u"tdemo"_s, true);
    session.addTyped(u"1"_s);
    const ConferenceSession::Request request = session.request(u"2"_s);
    const TeleMessage refused = session.apply(db(), request, ConferenceSession::start(request), u"2"_s);
    QCOMPARE(refused.text, u"申请失败，请检查用户名和密码是否正确！"_s);
    QVERIFY(!session.running());
    // Even a refused start records the host number it was given.
    QCOMPARE(session.hostNumbers(), QStringList{u"2"_s});
    QVERIFY(taskRows(db()).isEmpty());
}

// Codes 0 through 4 have fixed texts; any other code, negative included, is shown as unknown with
// its value.
void TestTeleServices::conferenceStateTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << u"等待呼叫"_s;
    QTest::newRow("1") << 1 << u"正在呼叫"_s;
    QTest::newRow("2") << 2 << u"在线"_s;
    QTest::newRow("3") << 3 << u"已断线"_s;
    QTest::newRow("4") << 4 << u"呼叫失败"_s;
    QTest::newRow("5") << 5 << u"未知状态(5)"_s;
    QTest::newRow("-1") << -1 << u"未知状态(-1)"_s;
}

void TestTeleServices::conferenceStateTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(ConferenceSession::stateText(code), text);
}

// Covers each Problem that prepare can report before anything is sent; the extension test ignores
// case, and a name without an extension is treated as a type not accepted.
void TestTeleServices::faxChecks_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("withRecipient");
    QTest::addColumn<FaxSubmission::Problem>("problem");
    const Setup none = [] {};
    using P = FaxSubmission::Problem;
    QTest::newRow("ready") << none << u"a.doc"_s << true << P::None;
    QTest::newRow("extension in capitals") << none << u"b.TXT"_s << true << P::None;
    QTest::newRow("account incomplete") << Setup(breakAccount) << u"a.doc"_s << true << P::MissingAccount;
    QTest::newRow("no file name") << none << u"  "_s << true << P::NoFileName;
    QTest::newRow("no recipients") << none << u"a.doc"_s << false << P::NoRecipients;
    QTest::newRow("no interface") << Setup(dropInterface) << u"a.doc"_s << true << P::NoInterface;
    QTest::newRow("file missing") << none << u"gone.doc"_s << true << P::FileMissing;
    QTest::newRow("type not offered") << none << u"c.pdf"_s << true << P::FileTypeNotAccepted;
    QTest::newRow("no extension") << none << u"d"_s << true << P::FileTypeNotAccepted;
    QTest::newRow("over 10 MB") << none << u"big.doc"_s << true << P::FileTooLarge;
}

// The small files are written again for every row; the oversized file, one byte over maxFileBytes,
// is written only for its own row.
void TestTeleServices::faxChecks()
{
    QFETCH(Setup, setup);
    QFETCH(QString, file);
    QFETCH(bool, withRecipient);
    QFETCH(FaxSubmission::Problem, problem);
    writeFile(u"a.doc"_s, "doc");
    writeFile(u"b.TXT"_s, "txt");
    writeFile(u"c.pdf"_s, "pdf");
    writeFile(u"d"_s, "d");
    if (file == u"big.doc"_s)
        writeFile(file, QByteArray(FaxSubmission::maxFileBytes + 1, 'x'));
    setup();
    FaxSubmission fax;
    if (withRecipient)
        fax.addTyped(u"010-5888 0001"_s);
    FaxSubmission::Job job;
    QString detail;
    // A blank name is passed as is and not joined to the directory, so it can be reported as
    // having no file name.
    const QString path = file.trimmed().isEmpty() ? file : m_files.filePath(file);
    QCOMPARE(fax.prepare(u"s"_s, path, false, {}, &job, &detail), problem);
    // No row may reach the gateway: prepare rejects them all before any request is sent.
    QVERIFY(sim().requests().isEmpty());
}

// A start time is produced only for a timed fax whose time is later than now; an instant fax
// ignores the given time, and a time in the past or equal to now gives an empty start.
void TestTeleServices::faxTiming_data()
{
    QTest::addColumn<bool>("timed");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("startTime");
    QTest::newRow("now") << false << fixedNow.addDays(1) << QString();
    // The expected start is fixedNow shifted by defaultDelaySeconds, written as yyyyMMddhhmmss.
    QTest::newRow("timed") << true << fixedNow.addSecs(FaxSubmission::defaultDelaySeconds)
                           << u"20260501101312"_s;
    QTest::newRow("timed, already past") << true << fixedNow.addSecs(-60) << QString();
    QTest::newRow("timed, this very second") << true << fixedNow << QString();
}

void TestTeleServices::faxTiming()
{
    QFETCH(bool, timed);
    QFETCH(QDateTime, at);
    QFETCH(QString, startTime);
    // msgid is always the current time in yyyyMMddhhmmss form, whether or not the fax is timed.
    const FaxSubmission::Timing t = FaxSubmission::timing(timed, at, fixedNow);
    QCOMPARE(t.msgid, u"20260501093000"_s);
    QCOMPARE(t.startTime, startTime);
}

// Walks a fax through prepare, upload, send and apply: the content is uploaded byte for byte with
// a lower-case extension, the subject is trimmed, and the start is fixedNow plus one hour, giving
// 20260501103000.
void TestTeleServices::faxIsUploadedSentAndLogged()
{
    const QByteArray content("第一页\r\n");
    const QString path = writeFile(u"报价.txt"_s, content);
    FaxSubmission fax;
    fax.addTyped(u"010-5888 0001"_s);
    fax.addPicked({u"0755-8888 0002 "_s}, {u"深圳公司"_s});
    FaxSubmission::Job job;
    QString detail;
    QCOMPARE(fax.prepare(u" 报价单 "_s, path, true, fixedNow.addSecs(3600), &job, &detail),
             FaxSubmission::Problem::None);
    const QString reference = FaxSubmission::upload(job);
    QVERIFY(!FaxSubmission::uploadRefused(reference));
    QVariantMap uploaded = lastParams(u"UploadFile"_s);
    QCOMPARE(uploaded.value(u"fs"_s).toByteArray(), content);
    QCOMPARE(uploaded.value(u"ext"_s).toString(), u".txt"_s);
    QCOMPARE(uploaded.value(u"service_type"_s).toInt(), 2);

    const SendResult result = FaxSubmission::send(job, reference);
    const TeleMessage message = FaxSubmission::apply(db(), job, result);
    QCOMPARE(message.text, u"传真已成功提交！"_s);
    const QVariantMap sent = lastParams(u"FaxSend"_s);
    QCOMPARE(sent.value(u"msgid"_s).toString(), u"20260501093000"_s);
    QCOMPARE(sent.value(u"Starttime"_s).toString(), u"20260501103000"_s);
    QCOMPARE(sent.value(u"EndTime"_s).toString(), QString());
    QCOMPARE(sent.value(u"arrContent"_s).toStringList(), QStringList{reference});
    // The gateway gets digits only, but the logged totel keeps the picked number as entered,
    // trimmed of its trailing blank, next to the digits of the typed one.
    QCOMPARE(sent.value(u"arrPhone"_s).toStringList(), (QStringList{u"01058880001"_s, u"075588880002"_s}));
    QCOMPARE(sent.value(u"hfrom"_s).toString(), u"01058880000"_s);
    QCOMPARE(sent.value(u"Callingid"_s).toString(), u"01058880000"_s);
    QCOMPARE(sent.value(u"hto"_s).toString(), u" "_s);
    QCOMPARE(sent.value(u"hsubject"_s).toString(), u"报价单"_s);
    QCOMPARE(sent.value(u"phonenum"_s).toInt(), 1);
    QCOMPARE(sent.value(u"perTime"_s).toInt(), 3);

    const QList<TaskRow> rows = taskRows(db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].flag, 2);
    // The logged row takes the gateway's SysMsgID as its task id, keeps the subject in presave1
    // and leaves fromtel empty.
    QCOMPARE(rows[0].taskId, result.SysMsgID);
    QCOMPARE(rows[0].fromtel, QString());
    QCOMPARE(rows[0].totel, u"01058880001,0755-8888 0002,"_s);
    QCOMPARE(rows[0].presave1.toString(), u"报价单"_s);
}

// The .xls file passes the local checks. The simulator then refuses it at upload and, once .xls is
// allowed, refuses the send for a zero balance; the send refusal returns code 506, whose text
// becomes the message, and nothing is logged.
void TestTeleServices::faxRefusals()
{
    FaxSubmission fax;
    fax.addTyped(u"1"_s);
    FaxSubmission::Job job;
    QString detail;
    QCOMPARE(fax.prepare(u"s"_s, writeFile(u"a.xls"_s, "x"), false, {}, &job, &detail),
             FaxSubmission::Problem::None);

    // The gateway refuses the type.
    sim().setUploadTypes({u".doc"_s});
    const QString reference = FaxSubmission::upload(job);
    QVERIFY(FaxSubmission::uploadRefused(reference));
    QCOMPARE(FaxSubmission::uploadRefusedMessage().text, u"文件上传发送失败,原因：文件格式不对！"_s);

    // The gateway refuses the fax: the reason is its result code's text.
    sim().setUploadTypes({u".xls"_s});
    sim().setBalance(u"tele"_s, u"tdemo"_s, 0);
    const SendResult result = FaxSubmission::send(job, FaxSubmission::upload(job));
    QCOMPARE(result.Result, 506);
    const TeleMessage message = FaxSubmission::apply(db(), job, result);
    QCOMPARE(message.text, u"发送失败,原因：用户余额不足"_s);
    QCOMPARE(message.icon, TeleMessage::Icon::Error);
    QVERIFY(taskRows(db()).isEmpty());
}

void TestTeleServices::faxImport()
{
    QByteArray lines;
    for (int i = 0; i < 10; ++i)
        lines += (i == 3 || i == 7) ? QByteArray("  \r\n") : "010-5888 000" + QByteArray::number(i) + "\r\n";
    FaxSubmission fax;
    fax.addTyped(u"01058880000"_s);
    const TeleMessage message = fax.importNumbers(writeFile(u"numbers.txt"_s, lines));
    QCOMPARE(message.text, u"成功导入8条电话号码\r丢弃2条数据"_s);
    // Duplicates are not looked for.
    QCOMPARE(fax.recipients().rowCount(), 9);
    QCOMPARE(fax.recipients().rows().at(1).number, u"01058880000"_s);
    // The number is compared by its digits, so "0105888-0009" matches the imported 01058880009.
    QCOMPARE(fax.addTyped(u"0105888-0009"_s)->text, u"该号码已存在传真列表中！"_s);
    QCOMPARE(fax.addPicked({}, {})->text, u"该客户无传真号码或没有选择客户！"_s);
}

// The end date is exclusive: one day past the last day asked for, so 2026-12-31 gives 2027-01-01.
void TestTeleServices::billingRequestRange()
{
    const BillingLog::Request request = BillingLog::request(QDate(2026, 5, 1), QDate(2026, 5, 1));
    QCOMPARE(request.startTime, u"2026-05-01"_s);
    QCOMPARE(request.endTime, u"2026-05-02"_s);
    QCOMPARE(BillingLog::request(QDate(2026, 12, 30), QDate(2026, 12, 31)).endTime, u"2027-01-01"_s);
}

// Rows are shown in reverse order of the records given, so record C is row 0. Totals: 61 + 0 + 30
// = 91 seconds and 125 + 10 + 5 = 140 hundredths, shown as 1.4; flag 9 has no business type text.
void TestTeleServices::billingListTotalsAndTypes()
{
    BillingLog log;
    log.setRecords({fee(u"A"_s, 5, 61, 125), fee(u"B"_s, 9, 0, 10), fee(u"C"_s, 3, 30, 5)});
    QCOMPARE(log.rowCount(), 3);
    const auto shown = [&](int row, int column) { return log.index(row, column).data().toString(); };
    QCOMPARE(shown(0, BillingLog::Time), u"C"_s);
    QCOMPARE(shown(2, BillingLog::Time), u"A"_s);
    QCOMPARE(shown(2, BillingLog::Fee), u"1.25"_s);
    QCOMPARE(shown(2, BillingLog::Rate), u"0.12"_s);
    QCOMPARE(shown(2, BillingLog::BusinessType), u"网络电话"_s);
    QCOMPARE(shown(0, BillingLog::BusinessType), u"传真"_s);
    QCOMPARE(shown(1, BillingLog::BusinessType), QString());
    QCOMPARE(log.totalSecondsText(), u"91"_s);
    QCOMPARE(log.totalFeeText(), u"1.4"_s);
    QCOMPARE(log.headerData(BillingLog::HoldTime, Qt::Horizontal).toString(), u"通话时长(秒）"_s);
    QVERIFY(log.reportHtml(QDate(2026, 5, 1), QDate(2026, 5, 3)).contains(u" 的计费账单"_s));
}

// A request for May 1 to May 2 returns the record at 00:00:00 on May 1 and the one at 23:59:59 on
// May 2; the records just before and just after the range are left out. The balance 1050 is
// reported as 10.5.
void TestTeleServices::billingFetchesTheRangeAndBalance()
{
    const auto record = [](const QString& time, int fee) {
        return QJsonObject{{u"CallerID"_s, u"010"_s}, {u"CalledID"_s, u"139"_s}, {u"RecTime"_s, time},
                           {u"HoldTime"_s, 60},       {u"FeeCode"_s, fee},       {u"fl"_s, 10},
                           {u"Flag_ID"_s, 4},         {u"Result"_s, 0}};
    };
    QVERIFY(sim().addFeeRecord(u"tdemo"_s, record(u"2026-04-30 23:59:59"_s, 1)));
    QVERIFY(sim().addFeeRecord(u"tdemo"_s, record(u"2026-05-01 00:00:00"_s, 20)));
    QVERIFY(sim().addFeeRecord(u"tdemo"_s, record(u"2026-05-02 23:59:59"_s, 30)));
    QVERIFY(sim().addFeeRecord(u"tdemo"_s, record(u"2026-05-03 00:00:00"_s, 1)));
    QCOMPARE(BillingLog::check(), BillingLog::Problem::None);
    const BillingLog::Reply reply =
            BillingLog::fetch(BillingLog::request(QDate(2026, 5, 1), QDate(2026, 5, 2)));
    QCOMPARE(reply.records.size(), 2);
    QCOMPARE(reply.balance.value_or(QString()), u"10.5"_s);
    QCOMPARE(lastParams(u"clientFeeRecordSearch"_s).value(u"Msg_FlagID"_s).toString(), u"0"_s);

    // A failing balance query keeps the records.
    sim().injectFault(u"getUserAccountBalance"_s, GatewaySimulator::Fault::SoapFault, 1, u"维护中"_s);
    const BillingLog::Reply partial =
            BillingLog::fetch(BillingLog::request(QDate(2026, 5, 1), QDate(2026, 5, 2)));
    QCOMPARE(partial.records.size(), 2);
    QVERIFY(!partial.balance);
    QVERIFY(partial.balanceError.contains(u"维护中"_s));

    breakAccount();
    QCOMPARE(BillingLog::check(), BillingLog::Problem::MissingAccount);
    // The fixture is rebuilt so that the account is valid again and only the missing interface is
    // reported.
    m_fixture.tearDown();
    QVERIFY(m_fixture.setUp(u"tele"_s, m_sim.baseUrl()).isEmpty());
    dropInterface();
    QCOMPARE(BillingLog::check(), BillingLog::Problem::NoInterface);
}

// Runs with a full application object, unlike the command tests, which use a core application
// only.
QTEST_MAIN(TestTeleServices)
#include "tst_teleservices.moc"
