/*
 * Tests PhoneSendPass, which reads queued SmsRecordTable rows and sends them through a phone slot.
 * DummySlot wraps slot 1 in a FaultInjectingPhoneLibrary whose shared Plan, taken under its mutex,
 * lets a test make sends fail with a code or lose the phone after some sends. The Plan also
 * reports the send calls made and the parts sent. Before each test, init builds a fresh database,
 * a connected slot, cleared counters and a clock fixed at 2024-03-05 08:07:06. Tests queue rows,
 * run a pass, then check each row's status, retries, device and time, the EngineState counters and
 * what RecordingSink recorded.
 */
#include "DummyPhoneFolder.h"
#include "EngineTestDatabase.h"
#include "FaultInjectingPhoneLibrary.h"
#include "RecordingSink.h"
#include "engine/EngineState.h"
#include "engine/PhoneSendPass.h"
#include "engine/SmsRecordStore.h"
#include "phone/PhoneSlot.h"
#include "util/Clock.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

namespace {

// The dummy phone in slot 1, behind the layer that can make sends fail.
struct DummySlot
{
    // Members initialise in declaration order: folder and plan come before modem, whose factory
    // takes plan and whose connection uses the folder's params.
    DummySlot()
        : plan(std::make_shared<FaultInjectingPhoneLibrary::Plan>())
        , modem(1, FaultInjectingPhoneLibrary::factory(plan))
    {
        modem.startConnection(folder.params());
        modem.waitForWorker();
    }
    ~DummySlot() { modem.endConnection(); }

    // Every access to the shared Plan takes its mutex, readers and writers alike.
    int sendCalls() const
    {
        QMutexLocker lock(&plan->mutex);
        return plan->sendCalls;
    }
    // The code becomes the result of every later send and appears in the row's sink status, e.g.
    // 23 gives "发送失败 23, SMS 1".
    void failSends(int code)
    {
        QMutexLocker lock(&plan->mutex);
        plan->sendResult = code;
    }
    // With 1, the first send goes through and the phone is lost at the second, which the tests see
    // as code 33.
    void loseAfter(int sends)
    {
        QMutexLocker lock(&plan->mutex);
        plan->sendsBeforeLoss = sends;
    }
    QList<SmsMessage> sentParts() const
    {
        QMutexLocker lock(&plan->mutex);
        return plan->sentParts;
    }

    DummyPhoneFolder folder;
    std::shared_ptr<FaultInjectingPhoneLibrary::Plan> plan;
    PhoneSlot modem;
};

} // namespace

class TestPhoneSendPass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sendsQueuedRowsAndWritesTheOutcome();
    void failedSendCountsRetries_data();
    void failedSendCountsRetries();
    void tooShortNumberFailsWithoutSending();
    void tooLongNumberFailsWithoutSending();
    void timedSmsWaitsForItsTime();
    void splitsIntoAtMostSmsNumberParts_data();
    void splitsIntoAtMostSmsNumberParts();
    void phoneGetsLineFeedsAndTheNormalisedNumber();
    void phoneLostMidMessageLeavesTheRowQueued();
    void failureMovesOnStopRequestEnds();
    void badQueueDataEndsSentOrFailed_data();
    void badQueueDataEndsSentOrFailed();
    void waitsForAnotherWriter();
    void readsTheQueueInPages();

private:
    // The port is what rows get in CommName and the sink as the device. maxParts caps the parts
    // per message, and retries caps the attempts per row.
    PhoneSendPass::Settings settings(int maxParts = 1, int retries = 2) const
    {
        PhoneSendPass::Settings s;
        s.slot = 1;
        s.port = QStringLiteral("/dev/ttyUSB0");
        s.maxParts = maxParts;
        s.timeoutSeconds = 5;
        s.retries = retries;
        return s;
    }
    // A new store per call, on the test database; returns how many rows the pass handled.
    int run(const PhoneSendPass::Settings& s)
    {
        SmsRecordStore store(m_db->db());
        return PhoneSendPass(store, m_state, m_sink).run(m_slot->modem, s);
    }

    std::unique_ptr<EngineTestDatabase> m_db;
    std::unique_ptr<DummySlot> m_slot;
    EngineState m_state;
    RecordingSink m_sink;
};

void TestPhoneSendPass::init()
{
    m_db = std::make_unique<EngineTestDatabase>();
    m_slot = std::make_unique<DummySlot>();
    m_sink = RecordingSink();
    m_state.sent = 0;
    m_state.failed = 0;
    m_state.stopRequest = false;
    m_state.minPhoneLen = 5;
    // A fixed clock makes the SmsTime written on each row predictable.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)));
}

void TestPhoneSendPass::cleanup()
{
    // The slot ends its connection before the database goes away.
    Clock::reset();
    m_slot.reset();
    m_db.reset();
}

void TestPhoneSendPass::sendsQueuedRowsAndWritesTheOutcome()
{
    const qint64 a = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("你好"));
    // Dashes and the trunk 0 are stripped before sending, so the phone gets 13800138001.
    const qint64 b = m_db->queue(QStringLiteral("0138-0013-8001"), QStringLiteral("再见"));
    QCOMPARE(run(settings()), 2);

    for (qint64 id : {a, b}) {
        QCOMPARE(m_db->status(id), QStringLiteral("发送成功"));
        QCOMPARE(m_db->value(id, QStringLiteral("CommName")).toString(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(m_db->value(id, QStringLiteral("SmsTime")).toString(),
                 QStringLiteral("2024-03-05 08:07:06"));
    }
    QCOMPARE(m_slot->sendCalls(), 2);
    QCOMPARE(m_state.sent.load(), 2);
    QCOMPARE(m_state.failed.load(), 0);
    QCOMPARE(m_sink.outgoing.size(), 2);
    // The list shows the number as the phone got it: the trunk 0 is gone.
    QCOMPARE(m_sink.outgoing[1].number, QStringLiteral("13800138001"));
    QCOMPARE(m_sink.outgoing[1].device, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(m_sink.outgoing[1].dateTime, QStringLiteral("2024-03-05 08:07:06"));
    QCOMPARE(m_sink.statusesOf(1),
             (QStringList{QStringLiteral("1/1"), QStringLiteral("1/1"), QStringLiteral("发送成功")}));
    // A second pass finds nothing left to send.
    QCOMPARE(run(settings()), 0);
    // The send counter is unchanged: the first pass left no row queued.
    QCOMPARE(m_slot->sendCalls(), 2);
}

void TestPhoneSendPass::failedSendCountsRetries_data()
{
    QTest::addColumn<int>("retrySetting");
    QTest::addColumn<QVariant>("retriesBefore");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("retriesAfter");
    // Columns: attempts allowed, retries already on the row (null or a count), then the status and
    // retries after one failed attempt. Traced: with 2 allowed and null, the row stays queued with
    // 1; with 2 and 1, 1+1 reaches 2, so it fails and keeps 1. A setting of 0 still gives one
    // attempt.
    QTest::newRow("first of two attempts") << 2 << QVariant() << QStringLiteral("尚未发送") << 1;
    QTest::newRow("second of two attempts") << 2 << QVariant(1) << QStringLiteral("发送失败") << 1;
    QTest::newRow("one attempt") << 1 << QVariant(0) << QStringLiteral("发送失败") << 0;
    QTest::newRow("zero attempts still tries once") << 0 << QVariant(0) << QStringLiteral("发送失败") << 0;
    QTest::newRow("three attempts, first") << 3 << QVariant(0) << QStringLiteral("尚未发送") << 1;
}

void TestPhoneSendPass::failedSendCountsRetries()
{
    QFETCH(int, retrySetting);
    QFETCH(QVariant, retriesBefore);
    QFETCH(QString, status);
    QFETCH(int, retriesAfter);

    m_slot->failSends(23);
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"), retriesBefore);
    run(settings(1, retrySetting));
    QCOMPARE(m_db->status(id), status);
    QCOMPARE(m_db->retries(id), retriesAfter);
    QCOMPARE(m_db->value(id, QStringLiteral("CommName")).toString(), QStringLiteral("/dev/ttyUSB0"));
    // The sink status names the phone's error code and the part number that failed.
    QCOMPARE(m_sink.outgoing.first().status, QStringLiteral("发送失败 23, SMS 1"));
    // The event log says what the phone answered, in the library's words.
    QCOMPARE(m_sink.deviceEvents.size(), 1);
    // The event is filed under slot 1.
    QCOMPARE(m_sink.deviceEvents.first().first, 1);
    QVERIFY2(m_sink.deviceEvents.first().second.startsWith(QStringLiteral("短信发送失败（错误 23：")),
             qPrintable(m_sink.deviceEvents.first().second));
    QCOMPARE(m_state.failed.load(), 1);
    QCOMPARE(m_state.sent.load(), 0);
}

void TestPhoneSendPass::tooShortNumberFailsWithoutSending()
{
    // With a minimum of 5, "1234" fails with status code 27 and no send or device event, while
    // "12345" is sent.
    m_state.minPhoneLen = 5;
    const qint64 id = m_db->queue(QStringLiteral("1234"), QStringLiteral("x"));
    const qint64 ok = m_db->queue(QStringLiteral("12345"), QStringLiteral("x"));
    run(settings());
    QCOMPARE(m_db->status(id), QStringLiteral("发送失败"));
    QCOMPARE(m_db->retries(id), 0);
    QCOMPARE(m_sink.outgoing.first().status, QStringLiteral("发送失败 27, SMS 1"));
    QCOMPARE(m_db->status(ok), QStringLiteral("发送成功"));
    QCOMPARE(m_slot->sendCalls(), 1);
    QVERIFY(m_sink.deviceEvents.isEmpty());
}

void TestPhoneSendPass::tooLongNumberFailsWithoutSending()
{
    // 21 digits: the row fails without a send, like a too-short number, but unlike that case it
    // logs one device event.
    const qint64 id = m_db->queue(QStringLiteral("138001380001380013800"), QStringLiteral("x"), 0);
    run(settings());
    QCOMPARE(m_db->status(id), QStringLiteral("发送失败"));
    QCOMPARE(m_db->retries(id), 0);
    QCOMPARE(m_sink.outgoing.first().status, QStringLiteral("发送失败 号码格式有误"));
    QCOMPARE(m_slot->sendCalls(), 0);
    QCOMPARE(m_sink.deviceEvents.size(), 1);
}

void TestPhoneSendPass::timedSmsWaitsForItsTime()
{
    // The clock stands at 2024-03-05 08:07:06.
    const qint64 later = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("定时"), {},
                                     QStringLiteral("20240305090000"));
    const qint64 due = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("到点"), {},
                                   QStringLiteral("20240305080000"));
    QCOMPARE(run(settings()), 1);
    QCOMPARE(m_db->status(later), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->status(due), QStringLiteral("发送成功"));
    QCOMPARE(m_sink.outgoing.size(), 1);
    // With the clock at exactly 09:00, the row due at 09:00 counts as due and is sent.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    QCOMPARE(run(settings()), 1);
    QCOMPARE(m_db->status(later), QStringLiteral("发送成功"));
}

void TestPhoneSendPass::splitsIntoAtMostSmsNumberParts_data()
{
    QTest::addColumn<int>("maxParts");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("sends");
    QTest::addColumn<bool>("cut");
    // 100 copies of one wide character: with 1 part the text is cut to 70 characters and sent
    // once; with 2 parts it goes as two concatenated parts.
    QTest::newRow("cut to one part") << 1
                                     << QStringList{QStringLiteral("1/1"), QStringLiteral("1/1"),
                                                    QStringLiteral("发送成功")}
                                     << 1 << true;
    QTest::newRow("two concatenated parts") << 2
                                            << QStringList{QStringLiteral("1/2"), QStringLiteral("1/2"),
                                                           QStringLiteral("2/2"), QStringLiteral("发送成功")}
                                            << 2 << false;
}

void TestPhoneSendPass::splitsIntoAtMostSmsNumberParts()
{
    QFETCH(int, maxParts);
    QFETCH(QStringList, statuses);
    QFETCH(int, sends);
    QFETCH(bool, cut);
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QString(100, QChar(0x4E2D)));
    run(settings(maxParts));
    QCOMPARE(m_sink.statusesOf(1), statuses);
    // A cut text is sent all the same, and the event log says so.
    QCOMPARE(m_sink.deviceEvents.size(), cut ? 1 : 0);
    if (cut)
        QCOMPARE(m_sink.deviceEvents.first().second,
                 QStringLiteral("短信内容超过1条短信的长度，已截短为70个字：13800138000"));
    QCOMPARE(m_slot->sendCalls(), sends);
    QCOMPARE(m_state.sent.load(), sends);
    QCOMPARE(m_db->status(id), QStringLiteral("发送成功"));
}

void TestPhoneSendPass::phoneGetsLineFeedsAndTheNormalisedNumber()
{
    // The stored "~" marks go to the phone as line feeds. The dash and blank are dropped from the
    // number before the "106" prefix is added.
    const qint64 id = m_db->queue(QStringLiteral("021-8888 6666"), QStringLiteral("A~B~"));
    run(settings());
    const QList<SmsMessage> parts = m_slot->sentParts();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().text, QStringLiteral("A\nB\n"));
    // A fixed-line number that begins with one 0 goes to the phone with "106" in front.
    QCOMPARE(parts.first().number, QStringLiteral("10602188886666"));
    // The list shows the text as it is stored.
    QCOMPARE(m_sink.outgoing.first().content, QStringLiteral("A~B~"));
    QCOMPARE(m_db->status(id), QStringLiteral("发送成功"));
}

void TestPhoneSendPass::phoneLostMidMessageLeavesTheRowQueued()
{
    // Losing the phone after one send, with two parts allowed, means part 2 of the long message
    // fails. The row stays queued with retries 1, while sent and failed each count 1.
    m_slot->loseAfter(1);
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QString(100, QChar(0x4E2D)));
    const qint64 next = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("x"), 1);
    QCOMPARE(run(settings(2)), 1);
    QCOMPARE(m_sink.outgoing.first().status, QStringLiteral("发送失败 33, SMS 2"));
    QCOMPARE(m_db->status(id), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(id), 1);
    QCOMPARE(m_state.sent.load(), 1);
    QCOMPARE(m_state.failed.load(), 1);
    // With the phone gone the pass ends: the next row keeps its last attempt.
    QCOMPARE(m_db->status(next), QStringLiteral("尚未发送"));
    QCOMPARE(m_db->retries(next), 1);
    QCOMPARE(m_sink.outgoing.size(), 1);
}

void TestPhoneSendPass::failureMovesOnStopRequestEnds()
{
    // A one-digit number fails on length, and the pass carries on to the next row.
    const qint64 bad = m_db->queue(QStringLiteral("1"), QStringLiteral("x"));
    const qint64 good = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    run(settings());
    QCOMPARE(m_db->status(bad), QStringLiteral("发送失败"));
    QCOMPARE(m_db->status(good), QStringLiteral("发送成功"));

    const qint64 first = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    const qint64 second = m_db->queue(QStringLiteral("13800138001"), QStringLiteral("x"));
    // With a stop already requested, the pass still sends one row and then ends, leaving the
    // second queued.
    m_state.stopRequest = true;
    QCOMPARE(run(settings()), 1);
    QCOMPARE(m_db->status(first), QStringLiteral("发送成功"));
    QCOMPARE(m_db->status(second), QStringLiteral("尚未发送"));
}

void TestPhoneSendPass::badQueueDataEndsSentOrFailed_data()
{
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("status");
    // Unusable numbers end failed; odd content (very long, an embedded NUL, characters outside
    // GBK, or empty) is still sent.
    QTest::newRow("empty number") << QVariant(QString()) << QStringLiteral("x") << QStringLiteral("发送失败");
    QTest::newRow("null number") << QVariant() << QStringLiteral("x") << QStringLiteral("发送失败");
    QTest::newRow("letters") << QVariant(QStringLiteral("abcdefghijk")) << QStringLiteral("x")
                             << QStringLiteral("发送失败");
    QTest::newRow("10000 characters") << QVariant(QStringLiteral("13800138000"))
                                      << QString(10000, QLatin1Char('a')) << QStringLiteral("发送成功");
    QTest::newRow("NUL inside") << QVariant(QStringLiteral("13800138000"))
                                << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                << QStringLiteral("发送成功");
    QTest::newRow("not GBK") << QVariant(QStringLiteral("13800138000")) << QStringLiteral("😀 ☃ ﷺ")
                             << QStringLiteral("发送成功");
    QTest::newRow("empty text") << QVariant(QStringLiteral("13800138000")) << QString()
                                << QStringLiteral("发送成功");
}

void TestPhoneSendPass::badQueueDataEndsSentOrFailed()
{
    QFETCH(QVariant, number);
    QFETCH(QString, content);
    QFETCH(QString, status);
    const qint64 id = m_db->queueRaw(number, content, QStringLiteral("many"));
    run(settings(1, 1));
    QCOMPARE(m_db->status(id), status);
    // Each bad row is settled in one pass, so a second pass finds nothing queued.
    QCOMPARE(run(settings(1, 1)), 0);
}

void TestPhoneSendPass::waitsForAnotherWriter()
{
    const qint64 id = m_db->queue(QStringLiteral("13800138000"), QStringLiteral("x"));
    // Another connection holds the write lock far longer than the sender's busy timeout.
    QSqlDatabase other = QSqlDatabase::cloneDatabase(m_db->db(), QStringLiteral("other-writer"));
    QVERIFY(other.open());
    auto lock = std::make_unique<QSqlQuery>(other);
    // begin immediate takes SQLite's write lock at once, and the update keeps the transaction
    // writing until the commit below.
    QVERIFY(lock->exec(QStringLiteral("begin immediate")));
    QVERIFY(lock->exec(QStringLiteral("update SmsRecordTable set Name = Name where smsIndex = 0")));

    int handled = -1;
    std::unique_ptr<QThread> sender(QThread::create([&] {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_db->db(), QStringLiteral("sender"));
        // The sender's busy timeout is 100 ms, far shorter than the 1500 ms wait below.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        db.open();
        {
            // The store is scoped so it is gone before db.close.
            SmsRecordStore store(db);
            handled = PhoneSendPass(store, m_state, m_sink).run(m_slot->modem, settings());
        }
        db.close();
    }));
    sender->start();
    QTest::qWait(1500);
    // Still running after 1500 ms means the pass kept waiting past its own busy timeout instead of
    // giving up.
    QVERIFY(sender->isRunning());
    QVERIFY(lock->exec(QStringLiteral("commit")));
    QVERIFY(sender->wait(30000));
    QCOMPARE(handled, 1);
    QCOMPARE(m_db->status(id), QStringLiteral("发送成功"));
    // The query and both handles must be released before removeDatabase, which Qt expects to be
    // called with no connection still in use.
    lock.reset();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-writer"));
    QSqlDatabase::removeDatabase(QStringLiteral("sender"));
}

void TestPhoneSendPass::readsTheQueueInPages()
{
    // More than two full pages, so the pass must read the queue several pages in.
    const int rows = SmsRecordStore::pageSize * 2 + 3;
    m_db->db().transaction();
    for (int i = 0; i < rows; ++i)
        m_db->queueRaw(i % 2 ? QStringLiteral("13800138000") : QStringLiteral("1"), QStringLiteral("x"), {});
    m_db->db().commit();
    QCOMPARE(run(settings()), rows);
    QCOMPARE(m_db->count(QStringLiteral("尚未发送")), 0);
    QCOMPARE(m_state.sent.load(), rows / 2);
    QCOMPARE(m_state.failed.load(), rows - rows / 2);
}

QTEST_GUILESS_MAIN(TestPhoneSendPass)
#include "tst_phonesendpass.moc"
