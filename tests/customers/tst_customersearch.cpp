/*
 * Checks CustomerSearch against likeScan, a plain LIKE query over the same nine customers, so
 * every criteria row must give the same ids both ways. Further cases cover limits and order, the
 * numbers carried by each hit, and the trigger-maintained cust_search index following direct SQL
 * writes. MainUpgrade must rebuild that index for an older file, and a column list carrying SQL
 * must be refused. m_fx is filled once in initTestCase and shared by the read-only slots; any slot
 * that writes builds its own database.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerSearch.h"
#include "db/CustomerSearchIndex.h"
#include "db/MainUpgrade.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// name, company, addr, company_addr, numbers
struct Customer
{
    const char* name;
    const char* company;
    const char* addr;
    const char* companyAddr;
    std::initializer_list<const char*> numbers;
};

// fill gives these rows ids 1 to 9 in this order; the expected id lists in the data rows depend on
// it. The rows hold a quote, %, _, a backslash, an accented capital, an empty name and customers
// without numbers.
const Customer customers[] = {
        {"张三", "福州软件园", "福州市鼓楼区五一路1号", "", {"13912345678", "059187654321"}},
        {"O'Brien", "Acme 100% Ltd", "12 Baker St", "", {"0044-20-7946"}},
        {"李四_王", "", "", "上海市浦东新区", {"15000001111"}},
        {"王五", "ACME trading", "北京市朝阳区", "北京市海淀区", {}},
        {"50%折扣", "一", "厦门", "", {"139"}},
        {"ab", "", "a\\b", "", {"12"}},
        {"Émile", "", "", "", {"+86 591 1234"}},
        {"", "无名公司", "福州市", "", {"13900000000"}},
        {"张", "", "", "", {}},
};

void fill(const CustomerTestDatabase& fx)
{
    int id = 1;
    for (const Customer& c : customers) {
        fx.exec(u"insert into cust_info(cust_id, cust_name, company, addr, company_addr) values(?, ?, ?, ?, ?)"_s,
                {id, QString::fromUtf8(c.name), QString::fromUtf8(c.company), QString::fromUtf8(c.addr),
                 c.companyAddr[0] ? QVariant(QString::fromUtf8(c.companyAddr)) : QVariant()});
        for (const char* number : c.numbers)
            fx.exec(u"insert into cust_phone(Tel, type, cust_id) values(?, 1, ?)"_s,
                    {QString::fromUtf8(number), id});
        ++id;
    }
}

// The plain scan the search must agree with.
QList<int> likeScan(const QSqlDatabase& db, const CustomerSearchCriteria& criteria, int limit,
                    bool newestFirst)
{
    // Starting with "1 = 1" lets each criterion be joined with " and ", and with no criteria every
    // row matches.
    QStringList where{u"1 = 1"_s};
    QVariantList values;
    if (!criteria.name.trimmed().isEmpty()) {
        where.append(u"(cust_name like ? escape '\\' or company like ? escape '\\')"_s);
        values << CustomerSearch::likePattern(criteria.name.trimmed())
               << CustomerSearch::likePattern(criteria.name.trimmed());
    }
    if (!criteria.tel.trimmed().isEmpty()) {
        where.append(u"cust_id in (select cust_id from cust_phone where Tel like ? escape '\\')"_s);
        values << CustomerSearch::likePattern(criteria.tel.trimmed());
    }
    if (!criteria.addr.trimmed().isEmpty()) {
        where.append(u"(addr like ? escape '\\' or company_addr like ? escape '\\')"_s);
        values << CustomerSearch::likePattern(criteria.addr.trimmed())
               << CustomerSearch::likePattern(criteria.addr.trimmed());
    }
    QSqlQuery q(db);
    // A limit of 0 adds no LIMIT clause.
    q.prepare(u"select cust_id from cust_info where "_s + where.join(u" and "_s) + u" order by cust_id"_s
              + (newestFirst ? u" desc"_s : QString()) + (limit > 0 ? u" limit %1"_s.arg(limit) : QString()));
    for (const QVariant& value : std::as_const(values))
        q.addBindValue(value);
    if (!q.exec())
        qFatal("reference scan failed");
    QList<int> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

QList<int> ids(const QList<CustomerSearchHit>& hits)
{
    QList<int> result;
    for (const CustomerSearchHit& hit : hits)
        result.append(hit.customerId);
    return result;
}

} // namespace

class TestCustomerSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Filled once for every slot, so slots using m_fx must not write to it.
    void initTestCase() { fill(m_fx); }

    void findsWhatLikeFinds_data();
    void findsWhatLikeFinds();
    void limitAndOrder();
    void hitsCarryTheirNumbers();
    void indexFollowsEveryWrite();
    void upgradeBuildsTheIndexForAnExistingFile();
    void unknownColumnIsRefused();

private:
    CustomerTestDatabase m_fx;
};

void TestCustomerSearch::findsWhatLikeFinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QList<int>>("expected");

    // Empty criteria return every customer, oldest first.
    QTest::newRow("nothing typed: everyone") << ""
                                             << ""
                                             << "" << QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9});
    QTest::newRow("blanks only: everyone") << "  "
                                           << " "
                                           << "" << QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // 张三 and 张 both contain 张.
    QTest::newRow("one Chinese character") << "张"
                                           << ""
                                           << "" << QList<int>({1, 9});
    QTest::newRow("two Chinese characters") << "王五"
                                            << ""
                                            << "" << QList<int>({4});
    QTest::newRow("company matches too") << "软件园"
                                         << ""
                                         << "" << QList<int>({1});
    QTest::newRow("single character, company") << "一"
                                               << ""
                                               << "" << QList<int>({5});
    QTest::newRow("quote") << "'"
                           << ""
                           << "" << QList<int>({2});
    QTest::newRow("name with quote") << "o'brien"
                                     << ""
                                     << "" << QList<int>({2});
    // % matches the company of 2 and the name of 5, never as a wildcard.
    QTest::newRow("percent is a character") << "%"
                                            << ""
                                            << "" << QList<int>({2, 5});
    QTest::newRow("percent inside") << "0%折"
                                    << ""
                                    << "" << QList<int>({5});
    QTest::newRow("underscore is a character") << "_"
                                               << ""
                                               << "" << QList<int>({3});
    // LIKE with _ as a wildcard would match 李四_王 too, but only the literal 四_ is in it.
    QTest::newRow("underscore does not stand for one character") << "四_"
                                                                 << ""
                                                                 << "" << QList<int>({3});
    // As a wildcard, _ would let this match 李四王; no name holds the literal 李_王.
    QTest::newRow("underscore pattern finds no other name") << "李_王"
                                                            << ""
                                                            << "" << QList<int>();
    // The C string "a\\b" is stored as a\b, so one backslash must match it.
    QTest::newRow("backslash") << ""
                               << ""
                               << "\\" << QList<int>({6});
    // ASCII letters fold case, so the companies of 2 and 4 both match.
    QTest::newRow("Latin letters in any case") << "acme"
                                               << ""
                                               << "" << QList<int>({2, 4});
    QTest::newRow("two Latin letters, upper case") << "AB"
                                                   << ""
                                                   << "" << QList<int>({6});
    // SQLite's built-in LIKE folds only ASCII case, so é does not match É.
    QTest::newRow("accented letters keep their case, like like") << "émile"
                                                                 << ""
                                                                 << "" << QList<int>();
    QTest::newRow("accented letter as stored") << "É"
                                               << ""
                                               << "" << QList<int>({7});
    QTest::newRow("no match, one character") << "龘"
                                             << ""
                                             << "" << QList<int>();
    QTest::newRow("no match, long") << "不存在的客户名称"
                                    << ""
                                    << "" << QList<int>();
    QTest::newRow("double quote") << "\""
                                  << ""
                                  << "" << QList<int>();
    QTest::newRow("number fragment") << ""
                                     << "1234"
                                     << "" << QList<int>({1, 7});
    // A 9 occurs in numbers of 1, 2, 5, 7 and 8, but not in 15000001111 or 12.
    QTest::newRow("number, one digit") << ""
                                       << "9"
                                       << "" << QList<int>({1, 2, 5, 7, 8});
    // 12 occurs in 13912345678, 12 and +86 591 1234.
    QTest::newRow("number, two digits") << ""
                                        << "12"
                                        << "" << QList<int>({1, 6, 7});
    // Separators are kept in the stored number, so -20- matches 0044-20-7946.
    QTest::newRow("number with separators") << ""
                                            << "-20-"
                                            << "" << QList<int>({2});
    QTest::newRow("number plus sign") << ""
                                      << "+"
                                      << "" << QList<int>({7});
    QTest::newRow("number not stored") << ""
                                       << "88888"
                                       << "" << QList<int>();
    QTest::newRow("address, home or company") << ""
                                              << ""
                                              << "北京市" << QList<int>({4});
    // 市 is in the home address of 1, 4 and 8 and the company address of 3; customer 4 appears once
    // although both of its columns match.
    QTest::newRow("address, one character") << ""
                                            << ""
                                            << "市" << QList<int>({1, 3, 4, 8});
    QTest::newRow("address, company only") << ""
                                           << ""
                                           << "浦东" << QList<int>({3});
    // 区北 spans the end of 4's addr and the start of its company_addr; the columns are matched
    // separately.
    QTest::newRow("address across the two columns is no match") << ""
                                                                << ""
                                                                << "区北" << QList<int>();
    QTest::newRow("name across name and company is no match") << "三福"
                                                              << ""
                                                              << "" << QList<int>();
    QTest::newRow("name and number") << "张"
                                     << "139"
                                     << "" << QList<int>({1});
    QTest::newRow("name and address") << "张"
                                      << ""
                                      << "福州" << QList<int>({1});
    // Every given criterion must hold for the same customer.
    QTest::newRow("all three") << "无名"
                               << "139"
                               << "福" << QList<int>({8});
    QTest::newRow("all three, one fails") << "无名"
                                          << "138"
                                          << "福" << QList<int>();
    QTest::newRow("trimmed") << "  王五 "
                             << ""
                             << "" << QList<int>({4});
}

void TestCustomerSearch::findsWhatLikeFinds()
{
    QFETCH(QString, name);
    QFETCH(QString, tel);
    QFETCH(QString, addr);
    QFETCH(QList<int>, expected);
    const CustomerSearchCriteria criteria{name, tel, addr};
    CustomerSearch search(m_fx.db());

    // The LIKE scan is checked first, so each expected list is confirmed by plain SQL before the
    // search is compared with it.
    QCOMPARE(likeScan(m_fx.db(), criteria, 0, false), expected);
    QCOMPARE(ids(search.find(criteria, 0)), expected);
    QList<int> reversed(expected.crbegin(), expected.crend());
    // NewestFirst must give exactly the reverse of the default order.
    QCOMPARE(ids(search.find(criteria, 0, CustomerSearch::Order::NewestFirst)), reversed);
    QVERIFY2(search.lastError().isEmpty(), qPrintable(search.lastError()));
}

void TestCustomerSearch::limitAndOrder()
{
    CustomerSearch search(m_fx.db());
    // 市 matches 1, 3, 4 and 8; a limit of 2 keeps the first two in the requested order.
    QCOMPARE(ids(search.find({QString(), QString(), u"市"_s}, 2)), QList<int>({1, 3}));
    QCOMPARE(ids(search.find({QString(), QString(), u"市"_s}, 2, CustomerSearch::Order::NewestFirst)),
             QList<int>({8, 4}));
    // Empty criteria with limit 3 give the three oldest customers.
    QCOMPARE(ids(search.find({}, 3)), QList<int>({1, 2, 3}));
}

void TestCustomerSearch::hitsCarryTheirNumbers()
{
    CustomerSearch search(m_fx.db());
    const QList<CustomerSearchHit> hits = search.find({u"张三"_s, {}, {}}, CustomerSearch::dialogLimit);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.at(0).customerId, 1);
    QCOMPARE(hits.at(0).name, u"张三"_s);
    // The numbers come in the order their rows were inserted, not sorted as text.
    QCOMPARE(hits.at(0).numbers, QStringList({u"13912345678"_s, u"059187654321"_s}));
}

// Windows, velmora-cli and later imports all write the tables with their own
// statements; the triggers keep the index in step with every one of them.
void TestCustomerSearch::indexFollowsEveryWrite()
{
    CustomerTestDatabase fx;
    CustomerSearch search(fx.db());
    // Limit 0 returns every hit.
    const auto found = [&](const CustomerSearchCriteria& criteria) { return ids(search.find(criteria, 0)); };

    // Written with plain SQL, outside CustomerSearch, so only triggers can bring the index up to
    // date.
    fx.exec(u"insert into cust_info(cust_id, cust_name, addr) values(5, '赵六', '南京路')"_s);
    fx.exec(u"insert into cust_phone(Tel, cust_id) values('13811112222', 5)"_s);
    QCOMPARE(found({u"赵"_s, {}, {}}), QList<int>({5}));
    QCOMPARE(found({{}, u"1111"_s, {}}), QList<int>({5}));

    fx.exec(u"update cust_info set cust_name = '钱七', company_addr = '杭州' where cust_id = 5"_s);
    QCOMPARE(found({u"赵"_s, {}, {}}), QList<int>());
    QCOMPARE(found({u"钱七"_s, {}, u"杭"_s}), QList<int>({5}));
    QCOMPARE(found({{}, u"1111"_s, {}}), QList<int>({5}));

    fx.exec(u"update cust_phone set Tel = '13899990000' where cust_id = 5"_s);
    QCOMPARE(found({{}, u"1111"_s, {}}), QList<int>());
    QCOMPARE(found({{}, u"99"_s, {}}), QList<int>({5}));

    fx.exec(u"insert into cust_info(cust_id, cust_name) values(6, 'other')"_s);
    // Moving a phone row to another customer moves its number in the index.
    fx.exec(u"update cust_phone set cust_id = 6 where cust_id = 5"_s);
    QCOMPARE(found({{}, u"9999"_s, {}}), QList<int>({6}));

    fx.exec(u"delete from cust_phone where cust_id = 6"_s);
    QCOMPARE(found({{}, u"9"_s, {}}), QList<int>());

    // Changing cust_id must carry the index entry to the new id.
    fx.exec(u"update cust_info set cust_id = 7 where cust_id = 5"_s);
    QCOMPARE(found({u"钱"_s, {}, {}}), QList<int>({7}));
    fx.exec(u"delete from cust_info where cust_id = 7"_s);
    QCOMPARE(found({u"钱"_s, {}, {}}), QList<int>());
    // Only customer 6 remains, and the index holds one row for it.
    QCOMPARE(fx.count(u"select count(*) from cust_search"_s), 1);
}

void TestCustomerSearch::upgradeBuildsTheIndexForAnExistingFile()
{
    CustomerTestDatabase fx;
    fill(fx);
    // A file from before the index: no index, no triggers, customers added meanwhile.
    fx.exec(u"drop table cust_search"_s);
    QString error;
    QVERIFY(CustomerSearchIndex::dropTriggers(fx.db(), &error));
    fx.exec(u"drop index idx_cust_info_name"_s);
    fx.exec(u"insert into cust_info(cust_id, cust_name) values(20, '新来的')"_s);

    // The upgrade must recreate the table, triggers and name index and index the existing rows,
    // including 20.
    QVERIFY2(MainUpgrade::run(fx.db(), &error), qPrintable(error));
    QVERIFY(CustomerSearchIndex::exists(fx.db()));
    QCOMPARE(fx.count(u"select count(*) from sqlite_master where name = 'idx_cust_info_name'"_s), 1);
    CustomerSearch search(fx.db());
    QCOMPARE(ids(search.find({u"新来"_s, {}, {}}, 0)), QList<int>({20}));
    // Phone rows are indexed too: 0000 occurs in 15000001111 and 13900000000.
    QCOMPARE(ids(search.find({{}, u"0000"_s, {}}, 0)), QList<int>({3, 8}));
    // Inserted after the upgrade, this row is indexed by the restored triggers.
    fx.exec(u"insert into cust_info(cust_id, cust_name) values(21, '新来的二')"_s);
    QCOMPARE(ids(search.find({u"新来"_s, {}, {}}, 0)), QList<int>({20, 21}));
}

void TestCustomerSearch::unknownColumnIsRefused()
{
    CustomerSearch search(m_fx.db());
    // The column list is checked before any SQL runs, and a column carrying SQL makes run return
    // false with an error.
    QVERIFY(!search.run({}, 0, CustomerSearch::Order::OldestFirst,
                        {u"cust_id"_s, u"1; drop table cust_info"_s}));
    QVERIFY(!search.lastError().isEmpty());
}

QTEST_GUILESS_MAIN(TestCustomerSearch)
#include "tst_customersearch.moc"
