/*
 * Tests the SMS record search, its paged reading, the list model that reads the rest of a result
 * through the event loop, the local status and text filters, and the resend, reply, forward,
 * delete and caption actions. Each test builds a fresh CustomerTestDatabase and fills
 * SmsRecordTable through insert, so record ids follow the order the rows are given. Results are
 * read back either page by page with ids or from the filter model with shownIds. Expected id lists
 * are newest first, the order the queries and models return.
 */
#include "../customers/CustomerTestDatabase.h"
#include "messaging/SmsRecordActions.h"
#include "messaging/SmsRecordFilterModel.h"
#include "messaging/SmsRecordModel.h"
#include "messaging/SmsRecordQuery.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One record to insert. The fields fill SmsTime, Name, PhoneNumber, Status and SmsContent in that
// order, and CommName is always 'COM1'.
struct Row
{
    // Given as 'yyyy-MM-dd HH:mm:ss' text. The criteria test puts values on both edges of a day,
    // such as 00:00:00 and 23:59:59, to check the day bounds.
    QString time;
    QString name;
    QString number;
    QString status;
    QString content;
};

// Rows in the order given; ids 1, 2, … in that order.
void insert(const CustomerTestDatabase& fx, const QList<Row>& rows)
{
    QSqlDatabase db = fx.db();
    // One transaction wraps every insert, so even the 12000-row test commits only once.
    db.transaction();
    QSqlQuery q(db);
    // Prepared once and bound again for each row; the positional values follow the column list.
    q.prepare(u"insert into SmsRecordTable(SmsTime, Name, PhoneNumber, Status, SmsContent, CommName) "
              "values(?, ?, ?, ?, ?, 'COM1')"_s);
    for (const Row& r : rows) {
        q.addBindValue(r.time);
        q.addBindValue(r.name);
        q.addBindValue(r.number);
        q.addBindValue(r.status);
        q.addBindValue(r.content);
        // A failed insert fails the test here rather than leaving a gap in the id sequence that
        // the expected lists rely on.
        QVERIFY(q.exec());
    }
    db.commit();
}

// Reads the started query to its end in pages of pageSize and collects the ids in the order
// received. A page that fails to load turns the whole result into {-1}, which matches no expected
// list, so the test fails instead of passing on a short list.
QList<qint64> ids(SmsRecordQuery& query, int pageSize = 1000)
{
    QList<qint64> result;
    while (!query.atEnd()) {
        const std::optional<QList<SmsRecord>> page = query.nextPage(pageSize);
        if (!page)
            return {-1};
        for (const SmsRecord& r : *page)
            result.append(r.id);
    }
    return result;
}

// Ids of the rows the filter lets through, in the filter's row order, read from column 0 through
// RecordIdRole.
QList<qint64> shownIds(const SmsRecordFilterModel& filter)
{
    QList<qint64> result;
    for (int row = 0; row < filter.rowCount(); ++row)
        result.append(filter.index(row, 0).data(SmsRecordModel::RecordIdRole).toLongLong());
    return result;
}

// The day most tests query; the criteria rows sit just before it, on its bounds and just after it.
const QDate day(2026, 12, 13);

} // namespace

class TestSmsRecordQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void criteria_data();
    void criteria();
    void pagesGoOnAfterRowsOfTheSameSecond();
    void latestOfDayKeepsTheNewest500();
    void modelReadsTheRestFromTheEventLoop();
    void localFiltersReplaceEachOther();
    void composeRequests();
    void deleteIsAllOrNothing();
    void nameCaptionFollowsTheCatalogue();
};

// Each row gives the from and to dates, the number, name, content and status criteria, and the ids
// expected newest first. Both a null status and '所有' return rows of every status, as the first two
// rows show.
void TestSmsRecordQuery::criteria_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<qint64>>("expected");

    // 1: the evening before; 2, 3, 4: the day; 5: the next midnight.
    const QString all = u"所有"_s;
    // A range from and to the same date includes both ends of that day, so id 2 at 00:00:00 and id
    // 4 at 23:59:59 are in, while ids 1 and 5, one second outside, are not.
    QTest::newRow("one day is the whole day")
            << day << day << QString() << QString() << QString() << all << QList<qint64>{4, 3, 2};
    QTest::newRow("two days") << day.addDays(-1) << day << QString() << QString() << QString() << QString()
                              << QList<qint64>{4, 3, 2, 1};
    // ' 3800 ' is trimmed and matched anywhere in the number: 13800000002 and 13800000005 match,
    // and 13700000004 does not.
    QTest::newRow("number fragment, trimmed")
            << day << day.addDays(1) << u" 3800 "_s << QString() << QString() << all << QList<qint64>{5, 2};
    // The quote has to reach the database as part of the value without breaking the statement.
    QTest::newRow("name with a quote")
            << day << day << QString() << u"O'Neil"_s << QString() << all << QList<qint64>{3};
    // The search text is taken as plain characters: only id 4's content contains '50%'.
    QTest::newRow("percent sign is a character")
            << day << day << QString() << QString() << u"50%"_s << all << QList<qint64>{4};
    // No content contains the three characters 'a_b', so id 3's 'ab' must not match.
    QTest::newRow("underscore is a character")
            << day << day << QString() << QString() << u"a_b"_s << all << QList<qint64>{};
    // Over three days the status 接收 keeps only ids 1 and 3.
    QTest::newRow("status") << day.addDays(-1) << day.addDays(1) << QString() << QString() << QString()
                            << u"接收"_s << QList<qint64>{3, 1};
    // Every criterion must hold at once. Id 2 has the number, the name and the status but not 改期
    // in its content, which leaves only id 5.
    QTest::newRow("criteria together")
            << day << day.addDays(1) << u"138"_s << u"张"_s << u"改期"_s << u"发送成功"_s << QList<qint64>{5};
}

// Inserts the five rows the data describes, starts a query with one data row's criteria and
// compares the ids read in pages of 1000.
void TestSmsRecordQuery::criteria()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, tel);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, status);
    QFETCH(QList<qint64>, expected);

    CustomerTestDatabase fx;
    insert(fx, {
                       {u"2026-12-12 23:59:59"_s, u"李四"_s, u"13900000001"_s, u"接收"_s, u"你好"_s},
                       {u"2026-12-13 00:00:00"_s, u"张三"_s, u"13800000002"_s, u"发送成功"_s, u"明天会议"_s},
                       {u"2026-12-13 12:00:00"_s, u"O'Neil"_s, u"0591123"_s, u"接收"_s, u"ab"_s},
                       {u"2026-12-13 23:59:59"_s, u"王五"_s, u"13700000004"_s, u"尚未发送"_s, u"打折50%"_s},
                       {u"2026-12-14 00:00:00"_s, u"张三"_s, u"13800000005"_s, u"发送成功"_s, u"会议改期"_s},
               });
    SmsRecordQuery query(fx.db());
    // The criteria go in the order from, to, number, name, content text, status.
    query.start({from, to, tel, name, text, status});
    QCOMPARE(ids(query), expected);
}

// 250 rows share only three times, 100 per second: ids 1–100 at 10:00:00, 101–200 at :01 and
// 201–250 at :02. They are read 30 at a time, so page breaks fall inside a second. Each id must
// still come exactly once, ordered by time and then by id.
void TestSmsRecordQuery::pagesGoOnAfterRowsOfTheSameSecond()
{
    CustomerTestDatabase fx;
    QList<Row> rows;
    for (int i = 0; i < 250; ++i)
        rows.append({u"2026-12-13 10:00:%1"_s.arg(i / 100, 2, 10, QLatin1Char('0')), QString(), u"1390000"_s,
                     u"发送成功"_s, QString::number(i)});
    insert(fx, rows);
    SmsRecordQuery query(fx.db());
    query.start({day, day, {}, {}, {}, {}});
    QList<qint64> expected;
    // Newest second first, and within a second the later row first.
    for (int second = 2; second >= 0; --second) {
        // For second 2, std::min caps (2+1)*100 = 300 at the 250 rows inserted, giving ids 250
        // down to 201. Seconds 1 and 0 then give 200..101 and 100..1.
        for (int id = std::min(250, (second + 1) * 100); id > second * 100; --id)
            expected.append(id);
    }
    QCOMPARE(ids(query, 30), expected);
}

// Id 1 lies on the previous day, and ids 2–521 are 520 rows one second apart from 08:00:00.
// latestOfDay keeps the newest 500 of the day: 521 down to 22, since 521 − 500 + 1 = 22.
void TestSmsRecordQuery::latestOfDayKeepsTheNewest500()
{
    CustomerTestDatabase fx;
    QList<Row> rows{{u"2026-12-12 23:00:00"_s, {}, u"1"_s, u"接收"_s, {}}};
    for (int i = 0; i < 520; ++i)
        rows.append({QDateTime(day, QTime(8, 0)).addSecs(i).toString(u"yyyy-MM-dd HH:mm:ss"_s),
                     {},
                     u"139"_s,
                     u"接收"_s,
                     {}});
    insert(fx, rows);
    SmsRecordQuery query(fx.db());
    query.start(SmsRecordQuery::latestOfDay(day));
    const QList<qint64> found = ids(query, 200);
    QCOMPARE(found.size(), 500);
    QCOMPARE(found.first(), 521);
    QCOMPARE(found.last(), 22);
}

// 12000 rows one second apart from midnight, all within the day. run fills only the first
// firstPageSize rows at once and keeps loading. QAbstractItemModelTester checks the model's
// signals stay consistent while rows arrive and while one run replaces another.
void TestSmsRecordQuery::modelReadsTheRestFromTheEventLoop()
{
    CustomerTestDatabase fx;
    QList<Row> rows;
    for (int i = 0; i < 12000; ++i)
        rows.append({QDateTime(day, QTime(0, 0)).addSecs(i).toString(u"yyyy-MM-dd HH:mm:ss"_s),
                     {},
                     u"139"_s,
                     u"接收"_s,
                     u"第%1条"_s.arg(i)});
    insert(fx, rows);

    SmsRecordModel model(fx.db());
    QAbstractItemModelTester tester(&model);
    QVERIFY(model.run({day, day, {}, {}, {}, {}}));
    QCOMPARE(model.rowCount(), SmsRecordModel::firstPageSize);
    QVERIFY(model.isLoading());
    // A second query before the first is read replaces it; its rows alone arrive.
    QVERIFY(model.run({day, day, {}, {}, u"第1199"_s, {}}));
    // QTRY_VERIFY spins the event loop until loading ends; that is where the remaining rows get
    // read.
    QTRY_VERIFY(!model.isLoading());
    // '第1199' occurs in the contents for i = 1199 and i = 11990..11999, 11 rows in all.
    QCOMPARE(model.rowCount(), 11);
    QVERIFY(model.run({day, day, {}, {}, {}, {}}));
    QTRY_VERIFY(!model.isLoading());
    QCOMPARE(model.rowCount(), 12000);
    // Newest first: index 0 holds the last inserted id, and the last index holds id 1.
    QCOMPARE(model.record(0).id, 12000);
    QCOMPARE(model.record(11999).id, 1);
}

// The filters work on rows already in the model. readAll reads the whole result first, so the
// filter sees all three rows.
void TestSmsRecordQuery::localFiltersReplaceEachOther()
{
    CustomerTestDatabase fx;
    insert(fx, {
                       {u"2026-12-13 08:00:00"_s, u"Anna"_s, u"13900000001"_s, u"接收"_s, u"hello"_s},
                       {u"2026-12-13 09:00:00"_s, u"张三"_s, u"13800000002"_s, u"发送成功"_s, u"Meeting 9"_s},
                       {u"2026-12-13 10:00:00"_s, u"李四"_s, u"0591"_s, u"发送失败"_s, u"ANNA's party"_s},
               });
    SmsRecordModel model(fx.db());
    SmsRecordFilterModel filter(&model);
    QVERIFY(model.run({day, day, {}, {}, {}, {}}));
    QVERIFY(model.readAll());

    // A status keeps only rows with that exact status, and '所有' removes the status condition.
    filter.filterByStatus(u"发送成功"_s);
    QCOMPARE(shownIds(filter), (QList<qint64>{2}));
    filter.filterByStatus(u"所有"_s);
    QCOMPARE(shownIds(filter), (QList<qint64>{3, 2, 1}));
    // The search looks in the name, the number and the content, in any case, and
    // replaces the status filter.
    filter.filterByStatus(u"接收"_s);
    // ' anna ' is trimmed and matched in any case: id 1 by its name and id 3 by its content. Id
    // 3's status is 发送失败, so the earlier 接收 filter no longer applies.
    filter.filterBySearchText(u" anna "_s);
    QCOMPARE(shownIds(filter), (QList<qint64>{3, 1}));
    // 13900000001 and 13800000002 both hold seven zeros in a row, and 0591 does not.
    filter.filterBySearchText(u"0000000"_s);
    QCOMPARE(shownIds(filter), (QList<qint64>{2, 1}));
    // Text that trims to nothing removes the search and shows every row again.
    filter.filterBySearchText(u"  "_s);
    QCOMPARE(shownIds(filter), (QList<qint64>{3, 2, 1}));
}

// Builds compose requests without a database. resend keeps the selected numbers in selection order
// rather than id order and takes its text from the last selected record; it is marked as
// forwarding.
void TestSmsRecordQuery::composeRequests()
{
    // In each brace list the first value is the id, the fourth the number the request uses and the
    // seventh the text it takes.
    const QList<SmsRecord> selected{{1, {}, {}, u"13900000001"_s, {}, {}, u"一"_s},
                                    {7, {}, {}, u"13900000007"_s, {}, {}, u"七"_s},
                                    {3, {}, {}, u"13900000003"_s, {}, {}, u"三"_s}};
    const ComposeRequest resend = SmsRecordActions::resend(selected);
    QCOMPARE(resend.numbers, (QStringList{u"13900000001"_s, u"13900000007"_s, u"13900000003"_s}));
    QCOMPARE(resend.text, u"三"_s);
    QVERIFY(resend.forwarding);

    // Of these two numbers, the two-character one gives no recipient and the three-character one
    // is kept as it is.
    QCOMPARE(SmsRecordActions::reply(u"10"_s).numbers, QStringList());
    QCOMPARE(SmsRecordActions::reply(u"100"_s).numbers, QStringList{u"100"_s});
    // A forward carries the text only, with no recipients, and is marked as forwarding.
    const ComposeRequest forward = SmsRecordActions::forward(u"全文"_s);
    QVERIFY(forward.numbers.isEmpty());
    QCOMPARE(forward.text, u"全文"_s);
    QVERIFY(forward.forwarding);
}

// 1300 rows, of which the odd ids 1..1299, 650 in all, are chosen for deletion.
void TestSmsRecordQuery::deleteIsAllOrNothing()
{
    CustomerTestDatabase fx;
    QList<Row> rows;
    for (int i = 0; i < 1300; ++i)
        rows.append({u"2026-12-13 08:00:00"_s, {}, u"139"_s, u"接收"_s, {}});
    insert(fx, rows);
    QList<qint64> chosen;
    for (qint64 id = 1; id <= 1300; id += 2)
        chosen.append(id);

    // A record that cannot be deleted keeps every other one.
    fx.exec(u"create trigger keep_last before delete on SmsRecordTable when old.smsIndex = 1299 "
            "begin select raise(abort, 'kept'); end"_s);
    SmsRecordActions actions(fx.db());
    QVERIFY(!actions.deleteRecords(chosen));
    QVERIFY(actions.lastError().contains(u"kept"_s));
    QCOMPARE(fx.count(u"select count(*) from SmsRecordTable"_s), 1300);

    fx.exec(u"drop trigger keep_last"_s);
    // With the trigger gone, the same list deletes all 650 rows and leaves only even smsIndex
    // values.
    QVERIFY(actions.deleteRecords(chosen));
    QCOMPARE(fx.count(u"select count(*) from SmsRecordTable"_s), 650);
    QCOMPARE(fx.count(u"select count(*) from SmsRecordTable where smsIndex % 2 = 1"_s), 0);
}

// The caption comes from the sys_params row with param_type_id -1 and presave2 'cust_name'. The
// second call sees the update, so the value is not fixed when actions is built.
void TestSmsRecordQuery::nameCaptionFollowsTheCatalogue()
{
    CustomerTestDatabase fx;
    SmsRecordActions actions(fx.db());
    QCOMPARE(actions.nameCaption(), u"客户名称"_s);
    fx.exec(u"update sys_params set param_value = '单位名称' where param_type_id = -1 and presave2 = 'cust_name'"_s);
    QCOMPARE(actions.nameCaption(), u"单位名称"_s);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is enough for the models and the event-loop
// reading above.
QTEST_GUILESS_MAIN(TestSmsRecordQuery)
#include "tst_smsrecordquery.moc"
