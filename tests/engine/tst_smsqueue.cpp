/*
 * Qt Test cases for SmsQueue, each run against a fresh EngineTestDatabase that holds two customers
 * and a clock fixed at 08:07:06. A test either queues phone lines through enqueue or drives start,
 * step, question and answer by hand. It then reads SmsRecordTable back through rows() in insertion
 * order and checks numbers, text, status, timing columns and the greeting marks in cust_info. The
 * static helpers personalise, summaryText and validate are checked with data rows alone. init runs
 * before each test and cleanup after it, so no database or fixed clock carries over between tests.
 */
#include "EngineTestDatabase.h"
#include "engine/SmsQueue.h"
#include "util/Clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class TestSmsQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void queuesUsableLinesAndCountsTheRest_data();
    void queuesUsableLinesAndCountsTheRest();
    void personalisesFromTheCustomerOfTheTypedLine();
    void timedOnlyWhenLaterThanNow_data();
    void timedOnlyWhenLaterThanNow();
    void voiceAndNameOptions();
    void batchesAreAllWritten();
    void failureKeepsRowsWrittenSoFar();
    void greetingAsksAboutCustomersGreetedToday_data();
    void greetingAsksAboutCustomersGreetedToday();
    void greetingMarksTheQueuedCustomer_data();
    void greetingMarksTheQueuedCustomer();
    void unattendedGreetingFollowsTheGivenAnswer_data();
    void unattendedGreetingFollowsTheGivenAnswer();
    void monitorTimedRowsAreFast();
    void droppedRunRollsItsOpenBatchBack();
    void personalise_data();
    void personalise();
    void summaryText_data();
    void summaryText();
    void validate_data();
    void validate();

private:
    // One stored SMS row as rows() reads it; the last three fields stay QVariant so a test can
    // tell a null column from an empty or zero value.
    struct Row
    {
        QString name, number, content, status, time;
        QVariant fastSms, deport, clientNo;
    };
    // Reads every SmsRecordTable row in insertion order.
    QList<Row> rows() const;

    // Recreated in init for every test, so each test starts with exactly the two customers added
    // there.
    std::unique_ptr<EngineTestDatabase> m_db;
};

void TestSmsQueue::init()
{
    m_db = std::make_unique<EngineTestDatabase>();
    // The last argument is the sex that personalise uses: customer 1 with 0 gets the male title
    // and customer 2 with 1 the female one. Customer 2's tel is stored with blanks, and the lookup
    // tests depend on that.
    m_db->addCustomer(1, QStringLiteral("张三"), QStringLiteral("13800138000"), 0);
    m_db->addCustomer(2, QStringLiteral("李四"), QStringLiteral("139 0000 1111"), 1);
    // Every SmsTime, deport value and greeting mark in these tests is derived from this fixed
    // moment rather than the wall clock.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)));
}

void TestSmsQueue::cleanup()
{
    // The real clock is restored before the database is dropped, so no later test sees the fixed
    // time.
    Clock::reset();
    m_db.reset();
}

QList<TestSmsQueue::Row> TestSmsQueue::rows() const
{
    QList<Row> result;
    // Columns are read by position, so the select list must keep the order of Row's fields;
    // ordering by smsIndex gives insertion order.
    QSqlQuery q(m_db->db());
    q.exec(QStringLiteral(
            "select Name, PhoneNumber, SmsContent, Status, SmsTime, FastSms, SmsDeport, client_no "
            "from SmsRecordTable order by smsIndex"));
    while (q.next())
        result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5), q.value(6), q.value(7)});
    return result;
}

// Each line is reduced to its digits, and a line left with none (letters, empty, only hyphens or
// blanks) counts as discarded. For example, ' 138-0013-8000 ' becomes 13800138000 and '+86 139 1'
// becomes 861391.
void TestSmsQueue::queuesUsableLinesAndCountsTheRest_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("discarded");
    QTest::newRow("number, letters, empty")
            << QStringList{QStringLiteral("13800138000"), QStringLiteral("abc"), QString()}
            << QStringList{QStringLiteral("13800138000")} << 2;
    QTest::newRow("hyphens and blanks")
            << QStringList{QStringLiteral(" 138-0013-8000 "), QStringLiteral("+86 139 1")}
            << QStringList{QStringLiteral("13800138000"), QStringLiteral("861391")} << 0;
    QTest::newRow("nothing usable") << QStringList{QStringLiteral("--"), QStringLiteral("  ")}
                                    << QStringList{} << 2;
}

void TestSmsQueue::queuesUsableLinesAndCountsTheRest()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, numbers);
    QFETCH(int, discarded);

    // Without options a row gets no customer number, no deport time and no fast flag, which the
    // loop below checks.
    const SmsQueue::Outcome outcome = SmsQueue(m_db->db()).enqueue(lines, QStringLiteral("你好"));
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    QCOMPARE(outcome.queued, numbers.size());
    QCOMPARE(outcome.discarded, discarded);
    const QList<Row> stored = rows();
    QCOMPARE(stored.size(), numbers.size());
    // Every fresh row has the not-yet-sent status and an SmsTime formatted from the fixed clock as
    // yyyy-MM-dd hh:mm:ss.
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(stored[i].number, numbers[i]);
        QCOMPARE(stored[i].status, QStringLiteral("尚未发送"));
        QCOMPARE(stored[i].time, QStringLiteral("2024-03-05 08:07:06"));
        QVERIFY(stored[i].clientNo.isNull());
        QVERIFY(stored[i].deport.isNull());
        QVERIFY(stored[i].fastSms.isNull());
    }
}

void TestSmsQueue::personalisesFromTheCustomerOfTheTypedLine()
{
    // The five lines are a matching number, a number that matches only as typed with blanks, a
    // hyphenated form of customer 1's number, an unknown number and a repeat of the first line.
    const QStringList lines{QStringLiteral("13800138000"), QStringLiteral("139 0000 1111"),
                            QStringLiteral("138-0013-8000"), QStringLiteral("13700000000"),
                            QStringLiteral("13800138000")};
    const SmsQueue::Outcome outcome =
            SmsQueue(m_db->db()).enqueue(lines, QStringLiteral("尊敬的$姓名$$性别$，你好"));
    QCOMPARE(outcome.queued, 5);
    const QList<Row> stored = rows();
    QCOMPARE(stored[0].name, QStringLiteral("张三"));
    QCOMPARE(stored[0].content, QStringLiteral("尊敬的张三先生，你好"));
    // The lookup takes the line as typed: the stored tel has blanks, and matches.
    QCOMPARE(stored[1].name, QStringLiteral("李四"));
    QCOMPARE(stored[1].number, QStringLiteral("13900001111"));
    QCOMPARE(stored[1].content, QStringLiteral("尊敬的李四女士，你好"));
    // Typed with hyphens it belongs to no customer, although its digits do.
    QCOMPARE(stored[2].name, QString());
    QCOMPARE(stored[2].content, QStringLiteral("尊敬的，你好"));
    QCOMPARE(stored[3].name, QString());
    // Each row has its own customer's text, whoever came before it.
    QCOMPARE(stored[4].content, QStringLiteral("尊敬的张三先生，你好"));
}

// A send time is stored only when it is strictly after the fixed now, formatted as yyyyMMddhhmmss.
// For example, 2592 seconds after 08:07:06 is 08:50:18, which gives 20240305085018. Equal, earlier
// and invalid times all leave SmsDeport null.
void TestSmsQueue::timedOnlyWhenLaterThanNow_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QVariant>("deport");
    const QDateTime now(QDate(2024, 3, 5), QTime(8, 7, 6));
    QTest::newRow("later") << now.addSecs(2592) << QVariant(QStringLiteral("20240305085018"));
    QTest::newRow("now") << now << QVariant();
    QTest::newRow("earlier") << now.addDays(-1) << QVariant();
    QTest::newRow("none") << QDateTime() << QVariant();
}

void TestSmsQueue::timedOnlyWhenLaterThanNow()
{
    QFETCH(QDateTime, at);
    QFETCH(QVariant, deport);
    SmsQueue::Options options;
    options.sendAt = at;
    QCOMPARE(SmsQueue(m_db->db())
                     .enqueue({QStringLiteral("13800138000")}, QStringLiteral("x"), options)
                     .queued,
             1);
    const QVariant stored = rows().value(0).deport;
    // Nullness must agree in both directions; the text is compared only when a deport value is
    // expected.
    QCOMPARE(stored.isNull(), deport.isNull());
    if (!deport.isNull())
        QCOMPARE(stored.toString(), deport.toString());
}

// voice stores FastSms as 1, and name replaces the name both in the Name column and in the text.
// The title still comes from the line's customer, customer 1 with sex 0.
void TestSmsQueue::voiceAndNameOptions()
{
    SmsQueue::Options options;
    options.voice = true;
    options.name = QStringLiteral("王五");
    SmsQueue(m_db->db()).enqueue({QStringLiteral("13800138000")}, QStringLiteral("$姓名$$性别$"), options);
    const Row row = rows().value(0);
    QCOMPARE(row.fastSms.toInt(), 1);
    QCOMPARE(row.name, QStringLiteral("王五"));
    QCOMPARE(row.content, QStringLiteral("王五先生"));
}

// Seven lines in batches of three leave a final partial batch of one, which must still be written.
void TestSmsQueue::batchesAreAllWritten()
{
    QStringList lines;
    for (int i = 0; i < 7; ++i)
        lines << QStringLiteral("1380000000%1").arg(i);
    const SmsQueue::Outcome outcome = SmsQueue(m_db->db(), 3).enqueue(lines, QStringLiteral("x"));
    QCOMPARE(outcome.queued, 7);
    QCOMPARE(rows().size(), 7);
}

void TestSmsQueue::failureKeepsRowsWrittenSoFar()
{
    QSqlQuery q(m_db->db());
    // The trigger aborts only the insert of 999, the third line of a single ten-line batch.
    QVERIFY(q.exec(QStringLiteral("create trigger refuse before insert on SmsRecordTable "
                                  "when new.PhoneNumber = '999' begin select raise(abort, 'refused'); end")));
    const SmsQueue::Outcome outcome = SmsQueue(m_db->db(), 10)
                                              .enqueue({QStringLiteral("111"), QStringLiteral("222"),
                                                        QStringLiteral("999"), QStringLiteral("333")},
                                                       QStringLiteral("x"));
    // The error text carries the trigger's message; the two rows before it stay, and 333 is never
    // written.
    QVERIFY(outcome.error.contains(QStringLiteral("refused")));
    QCOMPARE(outcome.queued, 2);
    const QList<Row> stored = rows();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].number, QStringLiteral("222"));
}

// Customers 1 (two numbers) and 3 were greeted on their birthday today, 2 yesterday.
// Each answer is given when asked; the row shows who was asked and who is queued.
void TestSmsQueue::greetingAsksAboutCustomersGreetedToday_data()
{
    // Answers are stored as ints so that QTest can carry them, and each is cast back to
    // SmsQueue::Resend when used.
    QTest::addColumn<QList<int>>("answers"); // SmsQueue::Resend, in the order asked
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<int>("skipped");
    const QString zhang = QStringLiteral("13800138000");
    const QString zhang2 = QStringLiteral("13800138001");
    const QString li = QStringLiteral("139 0000 1111");
    const QString wang = QStringLiteral("13600000000");
    const QString stranger = QStringLiteral("13700000000");
    // Tracing 'yes, then no': customer 1's first number is asked about and queued on Yes. Customer
    // 2, greeted yesterday, and the stranger are queued without a question, customer 2 under its
    // digits-only number. Customer 1's second number is asked about and skipped on No, and
    // customer 3 is asked about and queued on Yes, so one line is skipped.
    QTest::newRow("yes, then no") << QList<int>{int(SmsQueue::Resend::Yes), int(SmsQueue::Resend::No),
                                                int(SmsQueue::Resend::Yes)}
                                  << QStringList{zhang, zhang2, wang}
                                  << QStringList{zhang, QStringLiteral("13900001111"), stranger, wang} << 1;
    // After the single NoToAll answer the rest is skipped without asking: both of customer 1's
    // numbers and customer 3, three lines in all.
    QTest::newRow("no to all asks once") << QList<int>{int(SmsQueue::Resend::NoToAll)} << QStringList{zhang}
                                         << QStringList{QStringLiteral("13900001111"), stranger} << 3;
    // YesToAll also asks once, then queues every line in input order.
    QTest::newRow("yes to all asks once")
            << QList<int>{int(SmsQueue::Resend::YesToAll)} << QStringList{zhang}
            << QStringList{zhang, QStringLiteral("13900001111"), stranger, zhang2, wang} << 0;
}

void TestSmsQueue::greetingAsksAboutCustomersGreetedToday()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, queued);
    QFETCH(int, skipped);
    QSqlQuery q(m_db->db());
    // A second phone of type 1 for customer 1, so one customer is reached through two lines.
    QVERIFY(q.exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13800138001', 1, 1)")));
    m_db->addCustomer(3, QStringLiteral("王五"), QStringLiteral("13600000000"), 0);
    // presave3 holds the day of the last birthday greeting as yyyyMMdd; the value equal to the
    // fixed day marks customers 1 and 3 as greeted today.
    QVERIFY(q.exec(QStringLiteral("update cust_info set presave3 = '20240305' where cust_id in (1, 3)")));
    QVERIFY(q.exec(QStringLiteral("update cust_info set presave3 = '20240304' where cust_id = 2")));

    // A batch of two: a question may come in the middle of a batch or at its start.
    SmsQueue queue(m_db->db(), 2);
    SmsQueue::Options options;
    options.greeting = SmsQueue::Greeting::Birthday;
    queue.start({QStringLiteral("13800138000"), QStringLiteral("139 0000 1111"),
                 QStringLiteral("13700000000"), QStringLiteral("13800138001"), QStringLiteral("13600000000")},
                QStringLiteral("生日快乐"), options);
    QStringList askedLines;
    SmsQueue::Step step;
    // Question means the queue waits for answer before going on; any other result other than Done
    // just means more work, so the loop keeps stepping.
    while ((step = queue.step()) != SmsQueue::Step::Done) {
        if (step != SmsQueue::Step::Question)
            continue;
        // Whatever was queued before the question is committed already.
        QCOMPARE(rows().size(), queue.outcome().queued);
        askedLines << queue.question().line;
        QVERIFY(!answers.isEmpty());
        // Answers are used in the order the questions come, and running out of them fails the
        // test.
        queue.answer(SmsQueue::Resend(answers.takeFirst()));
    }
    // Every scripted answer must have been used, so a missing question fails the test too.
    QVERIFY(answers.isEmpty());
    QCOMPARE(askedLines, asked);
    QVERIFY2(queue.outcome().error.isEmpty(), qPrintable(queue.outcome().error));
    QCOMPARE(queue.outcome().queued, queued.size());
    QCOMPARE(queue.outcome().skipped, skipped);
    QCOMPARE(queue.outcome().discarded, 0);
    QStringList stored;
    for (const Row& row : rows())
        stored << row.number;
    QCOMPARE(stored, queued);
}

void TestSmsQueue::greetingMarksTheQueuedCustomer_data()
{
    QTest::addColumn<int>("greeting");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("untouched");
    // A birthday greeting marks presave3 with the day as yyyyMMdd, and a holiday greeting marks
    // presave4; the other column stays null.
    QTest::newRow("birthday") << int(SmsQueue::Greeting::Birthday) << QStringLiteral("presave3")
                              << QStringLiteral("presave4");
    QTest::newRow("holiday") << int(SmsQueue::Greeting::Holiday) << QStringLiteral("presave4")
                             << QStringLiteral("presave3");
}

void TestSmsQueue::greetingMarksTheQueuedCustomer()
{
    QFETCH(int, greeting);
    QFETCH(QString, marked);
    QFETCH(QString, untouched);
    SmsQueue::Options options;
    options.greeting = SmsQueue::Greeting(greeting);
    const SmsQueue::Outcome outcome =
            SmsQueue(m_db->db()).enqueue({QStringLiteral("13800138000")}, QStringLiteral("x"), options);
    QCOMPARE(outcome.queued, 1);
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("select %1, %2 from cust_info where cust_id = 1").arg(marked, untouched)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("20240305"));
    QVERIFY(q.value(1).isNull());
    // A second greeting the same day finds the mark.
    options.resend = SmsQueue::Resend::No;
    const SmsQueue::Outcome again =
            SmsQueue(m_db->db()).enqueue({QStringLiteral("13800138000")}, QStringLiteral("x"), options);
    QCOMPARE(again.queued, 0);
    QCOMPARE(again.skipped, 1);
}

// Customer 1 is marked as greeted for the holiday today and customer 2 is not: Yes queues both
// lines, and No queues only customer 2's.
void TestSmsQueue::unattendedGreetingFollowsTheGivenAnswer_data()
{
    QTest::addColumn<int>("resend");
    QTest::addColumn<int>("queued");
    QTest::newRow("yes") << int(SmsQueue::Resend::Yes) << 2;
    QTest::newRow("no") << int(SmsQueue::Resend::No) << 1;
}

void TestSmsQueue::unattendedGreetingFollowsTheGivenAnswer()
{
    QFETCH(int, resend);
    QFETCH(int, queued);
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("update cust_info set presave4 = '20240305' where cust_id = 1")));
    SmsQueue::Options options;
    options.greeting = SmsQueue::Greeting::Holiday;
    options.resend = SmsQueue::Resend(resend);
    const SmsQueue::Outcome outcome =
            SmsQueue(m_db->db())
                    .enqueue({QStringLiteral("13800138000"), QStringLiteral("139 0000 1111")},
                             QStringLiteral("x"), options);
    QCOMPARE(outcome.queued, queued);
}

// fastWhenTimed sets FastSms only on a row that is actually timed. The untimed first row stays
// null; the second, 60 seconds after 08:07:06, gets 1 and deport 20240305080806.
void TestSmsQueue::monitorTimedRowsAreFast()
{
    SmsQueue::Options options;
    options.fastWhenTimed = true;
    SmsQueue(m_db->db()).enqueue({QStringLiteral("1")}, QStringLiteral("x"), options);
    options.sendAt = Clock::now().addSecs(60);
    SmsQueue(m_db->db()).enqueue({QStringLiteral("2")}, QStringLiteral("x"), options);
    const QList<Row> stored = rows();
    QVERIFY(stored[0].fastSms.isNull());
    QCOMPARE(stored[1].fastSms.toInt(), 1);
    QCOMPARE(stored[1].deport.toString(), QStringLiteral("20240305080806"));
}

void TestSmsQueue::droppedRunRollsItsOpenBatchBack()
{
    QStringList lines;
    for (int i = 0; i < 7; ++i)
        lines << QStringLiteral("1380000000%1").arg(i);
    {
        SmsQueue queue(m_db->db(), 4);
        queue.start(lines, QStringLiteral("x"), {});
        // Four lines fill a batch, which the next step commits; two more stay open.
        QCOMPARE(queue.step(4), SmsQueue::Step::More);
        QCOMPARE(queue.step(4), SmsQueue::Step::More);
        QCOMPARE(queue.outcome().queued, 4);
        QCOMPARE(queue.step(2), SmsQueue::Step::More);
        // position counts the lines consumed so far, committed or not.
        QCOMPARE(queue.position(), 6);
    }
    // Only the committed batch survives when the queue is destroyed mid-run; the two open lines
    // are gone.
    QCOMPARE(rows().size(), 4);
    // The connection is usable again: no transaction was left open.
    QCOMPARE(SmsQueue(m_db->db()).enqueue({QStringLiteral("1")}, QStringLiteral("x")).queued, 1);
}

// A sex of 0 or 1 adds the matching title, and any other value or none adds nothing. A title
// already written next to the placeholder is not doubled, as the last two rows show.
void TestSmsQueue::personalise_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("sex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("man") << QStringLiteral("$姓名$$性别$") << QStringLiteral("张") << QVariant(0)
                         << QStringLiteral("张先生");
    QTest::newRow("woman") << QStringLiteral("$姓名$$性别$") << QStringLiteral("李") << QVariant(1)
                           << QStringLiteral("李女士");
    QTest::newRow("other sex") << QStringLiteral("$姓名$$性别$") << QStringLiteral("赵") << QVariant(2)
                               << QStringLiteral("赵");
    QTest::newRow("no customer") << QStringLiteral("$性别$好") << QString() << QVariant()
                                 << QStringLiteral("好");
    QTest::newRow("doubled title") << QStringLiteral("$性别$先生") << QString() << QVariant(0)
                                   << QStringLiteral("先生");
    QTest::newRow("miss and madam") << QStringLiteral("小姐$性别$") << QString() << QVariant(1)
                                    << QStringLiteral("小姐");
}

void TestSmsQueue::personalise()
{
    QFETCH(QString, content);
    QFETCH(QString, name);
    QFETCH(QVariant, sex);
    QFETCH(QString, expected);
    QCOMPARE(SmsQueue::personalise(content, name, sex), expected);
}

void TestSmsQueue::summaryText_data()
{
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("discarded");
    QTest::addColumn<QString>("text");
    // The discarded part follows two carriage returns and appears only when something was
    // discarded.
    QTest::newRow("all queued") << 3 << 0 << QStringLiteral("3 条成功加入发送列表!");
    QTest::newRow("some dropped")
            << 1 << 2
            << QStringLiteral("1 条成功加入发送列表!\r\r2 条被丢弃，原因:电话号码为空或者格式有误！");
}

void TestSmsQueue::summaryText()
{
    QFETCH(int, queued);
    QFETCH(int, discarded);
    QFETCH(QString, text);
    QCOMPARE(SmsQueue::summaryText(queued, discarded), text);
}

// validate returns an empty string for acceptable input and otherwise the message to show; content
// made only of blanks counts as missing.
void TestSmsQueue::validate_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("no recipient") << QStringList{} << QStringLiteral("x")
                                  << QStringLiteral("请输入或选择电话号码！");
    QTest::newRow("blank content") << QStringList{QStringLiteral("1")} << QStringLiteral("  ")
                                   << QStringLiteral("请输入发送信息");
    QTest::newRow("fine") << QStringList{QStringLiteral("1")} << QStringLiteral("x") << QString();
}

void TestSmsQueue::validate()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, content);
    QFETCH(QString, message);
    QCOMPARE(SmsQueue::validate(lines, content), message);
}

QTEST_GUILESS_MAIN(TestSmsQueue)
#include "tst_smsqueue.moc"
