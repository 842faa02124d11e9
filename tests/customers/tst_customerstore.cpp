/*
 * Exercises CustomerStore directly on a test database. It covers adding customers with defaults
 * and numbers, refusing unknown columns, taking ids, updating, and deleting customers and business
 * records together with their dependent rows and stored files. addDependents builds one row in
 * each dependent table, plus files inside and outside the files folder, and dependentRows counts
 * those rows back so delete tests can compare totals. The Clock is fixed where timestamps are
 * checked and reset after each test by cleanup.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerIds.h"
#include "customers/CustomerStore.h"
#include "util/Clock.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders, then writes a single byte. Returns true only if both the open and
// the write succeed.
bool writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Every dependent row the delete of customer id has to deal with; the stored file
// copies are created on disk, one inside the files folder and, for the business
// record, one named by a path outside it.
void addDependents(const CustomerTestDatabase& fx, int id, const QString& outsideFile)
{
    // cust%1a.txt is referenced from cust_files. busi%1.txt belongs to business record id*10.
    const QString inside = QDir(fx.filesFolder()).filePath(QStringLiteral("cust%1a.txt").arg(id));
    const QString busiInside = QDir(fx.filesFolder()).filePath(QStringLiteral("busi%1.txt").arg(id));
    QVERIFY(writeFile(inside));
    QVERIFY(writeFile(busiInside));
    QVERIFY(writeFile(outsideFile));
    fx.exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values(?, 1, ?)"),
            {QStringLiteral("1380000%1").arg(id), id});
    fx.exec(QStringLiteral(
                    "insert into cust_ext_info(cust_id, ext_id, ext_name, ext_value) values(?, 1, 'a', 'b')"),
            {id});
    fx.exec(QStringLiteral("insert into vis_cust(cust_ID, cust_name) values(?, 'x')"), {id});
    fx.exec(QStringLiteral(
                    "insert into cust_files(file_id, cust_id, file_desc, file_path) values(?, ?, 'a', ?)"),
            {id, id, inside});
    fx.exec(QStringLiteral("insert into call_info(call_id, cust_id) values(?, ?)"), {id, id});
    fx.exec(QStringLiteral("insert into orders(order_id, cust_id) values(?, ?)"), {id, id});
    // Each customer gets two business records, id*10 and id*10+1, each with one extension value.
    // Record id*10 names the file inside the folder and id*10+1 names the outside one.
    for (const int busiId : {id * 10, id * 10 + 1}) {
        fx.exec(QStringLiteral("insert into busi_info(busi_id, cust_id) values(?, ?)"), {busiId, id});
        fx.exec(QStringLiteral("insert into busi_ext_info(busi_id, ext_id, ext_value) values(?, 1, 'v')"),
                {busiId});
    }
    fx.exec(QStringLiteral("insert into busi_Files(busi_id, file_path) values(?, ?)"), {id * 10, busiInside});
    fx.exec(QStringLiteral("insert into busi_Files(busi_id, file_path) values(?, ?)"),
            {id * 10 + 1, outsideFile});
}

// Sums every row addDependents creates for customer id, including the cust_info row itself. For a
// customer with dependents that is 9 rows found by cust_id plus 2 extension and 2 file rows, 13 in
// all. Call and order rows moved to another cust_id are not counted.
int dependentRows(const CustomerTestDatabase& fx, int id)
{
    int rows = 0;
    for (const char* sql :
         {"select count(*) from cust_phone where cust_id = ?",
          "select count(*) from cust_ext_info where cust_id = ?",
          "select count(*) from vis_cust where cust_ID = ?",
          "select count(*) from cust_files where cust_id = ?",
          "select count(*) from call_info where cust_id = ?", "select count(*) from orders where cust_id = ?",
          "select count(*) from busi_info where cust_id = ?",
          "select count(*) from cust_info where cust_id = ?"})
        rows += fx.count(QLatin1String(sql), {id});
    for (const int busiId : {id * 10, id * 10 + 1}) {
        rows += fx.count(QStringLiteral("select count(*) from busi_ext_info where busi_id = ?"), {busiId});
        rows += fx.count(QStringLiteral("select count(*) from busi_Files where busi_id = ?"), {busiId});
    }
    return rows;
}

} // namespace

class TestCustomerStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Puts back the real clock so a fixed time cannot leak into the next test.
    void cleanup() { Clock::reset(); }

    void addCustomerFillsTheDefaults_data();
    void addCustomerFillsTheDefaults();
    void addCustomerStoresItsNumbers();
    void addCustomerRefusesUnknownColumns();
    void idsAreTakenInsideTheTransaction();
    void updateCustomerSetsTheUpdateTime();
    void deleteCustomersRunsTheWholeCascade();
    void deleteCustomersIsAllOrNothing();
    void deleteBusinessRecordRemovesItsValuesAndFiles();
};

void TestCustomerStore::addCustomerFillsTheDefaults_data()
{
    QTest::addColumn<QVariantMap>("columns");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");

    // A missing or blank name gets the default name and the default group. Names are trimmed, but
    // quotes and percent signs are stored as given, and column keys match in any letter case.
    QTest::newRow("nothing given") << QVariantMap() << "新客户" << CustomerIds::defaultGroup;
    QTest::newRow("blank name") << QVariantMap{{u"cust_name"_s, u"  "_s}} << "新客户"
                                << CustomerIds::defaultGroup;
    QTest::newRow("quote and percent kept")
            << QVariantMap{{u"cust_name"_s, u" O'Brien 100% "_s}, {u"group_id"_s, 7}} << "O'Brien 100%" << 7;
    QTest::newRow("column names in any case")
            << QVariantMap{{u"CUST_NAME"_s, u"王五"_s}, {u"Group_Id"_s, 3}} << "王五" << 3;
}

void TestCustomerStore::addCustomerFillsTheDefaults()
{
    QFETCH(QVariantMap, columns);
    QFETCH(QString, name);
    QFETCH(int, group);
    CustomerTestDatabase fx;
    // A fixed clock makes create_date predictable. The test expects it stored as year-month-day
    // hour:minute:second text.
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    CustomerStore store(fx.db(), fx.filesFolder());

    const std::optional<int> id = store.addCustomer(columns);
    QVERIFY2(id, qPrintable(store.lastError()));
    // The first customer in an empty table gets id 1.
    QCOMPARE(*id, 1);
    QSqlQuery q(fx.db());
    QVERIFY(q.exec(u"select cust_name, group_id, create_date from cust_info"_s) && q.next());
    QCOMPARE(q.value(0).toString(), name);
    QCOMPARE(q.value(1).toInt(), group);
    QCOMPARE(q.value(2).toString(), u"2026-03-04 05:06:07"_s);
}

void TestCustomerStore::addCustomerStoresItsNumbers()
{
    CustomerTestDatabase fx;
    // Customer 41 is the largest existing id, so the new customer must get 42.
    fx.addCustomer(41, u"existing"_s);
    CustomerStore store(fx.db(), fx.filesFolder());
    // The typed numbers are stored with spaces, brackets and dashes removed; one is expected as a
    // fixed line and the other as a mobile.
    const std::optional<int> id =
            store.addCustomer({{u"cust_name"_s, u"张三"_s}}, {CustomerPhone::fromTyped(u"(0591) 8765-4321"_s),
                                                              CustomerPhone::fromTyped(u"139 1234 5678"_s)});
    QVERIFY2(id, qPrintable(store.lastError()));
    QCOMPARE(*id, 42);
    QSqlQuery q(fx.db());
    QVERIFY(q.exec(u"select Tel, type from cust_phone where cust_id = 42 order by Tel"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"059187654321"_s);
    QCOMPARE(q.value(1).toInt(), int(CustomerPhone::FixedLine));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"13912345678"_s);
    QCOMPARE(q.value(1).toInt(), int(CustomerPhone::Mobile));
}

void TestCustomerStore::addCustomerRefusesUnknownColumns()
{
    CustomerTestDatabase fx;
    CustomerStore store(fx.db(), fx.filesFolder());
    // cust_id is refused like any unknown name, and so is a key carrying SQL text. In each case
    // nothing is written, not even the phone row passed alongside.
    for (const QString& column :
         {u"no_such_column"_s, u"cust_id"_s, u"cust_name) values(1); drop table x; --"_s}) {
        QVERIFY(!store.addCustomer({{column, 1}}, {{u"13900000000"_s, 1}}));
        QVERIFY(!store.lastError().isEmpty());
    }
    QCOMPARE(fx.count(u"select count(*) from cust_info"_s), 0);
    QCOMPARE(fx.count(u"select count(*) from cust_phone"_s), 0);
}

// Two windows, or the program and velmora-cli, used to count ids in memory from the
// largest id they read when they opened: both handed out the same id.
void TestCustomerStore::idsAreTakenInsideTheTransaction()
{
    CustomerTestDatabase fx;
    CustomerStore first(fx.db(), fx.filesFolder());
    CustomerStore second(fx.openSecondConnection(), fx.filesFolder());
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        // The two stores on separate connections alternate their adds, so each store must read the
        // current largest id when it adds rather than keep its own count.
        for (CustomerStore* store : {&first, &second}) {
            const std::optional<int> id = store->addCustomer({{u"cust_name"_s, u"c"_s}});
            QVERIFY2(id, qPrintable(store->lastError()));
            ids.append(*id);
        }
    }
    QCOMPARE(ids, QList<int>({1, 2, 3, 4, 5, 6}));
    fx.exec(u"delete from cust_info"_s);
    // With the table emptied, a negative id alone does not count, so the next id is 1 again.
    fx.addCustomer(-5, u"negative ids do not count"_s);
    QCOMPARE(first.addCustomer({}), std::optional<int>(1));
}

void TestCustomerStore::updateCustomerSetsTheUpdateTime()
{
    CustomerTestDatabase fx;
    fx.addCustomer(5, u"old"_s);
    Clock::setFixed(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    CustomerStore store(fx.db(), fx.filesFolder());
    QVERIFY2(store.updateCustomer(5, {{u"cust_name"_s, u"it's new"_s}, {u"addr"_s, u"北京"_s}}),
             qPrintable(store.lastError()));
    QCOMPARE(fx.scalar(u"select cust_name || '|' || addr || '|' || update_date from cust_info"_s).toString(),
             u"it's new|北京|2026-01-02 03:04:05"_s);
    // Updating a missing customer fails, and so does naming an unknown column.
    QVERIFY(!store.updateCustomer(6, {{u"cust_name"_s, u"nobody"_s}}));
    QVERIFY(!store.updateCustomer(5, {{u"bogus"_s, 1}}));
}

void TestCustomerStore::deleteCustomersRunsTheWholeCascade()
{
    CustomerTestDatabase fx;
    QTemporaryDir elsewhere;
    for (const int id : {1, 2, 3}) {
        fx.addCustomer(id, u"c"_s);
        addDependents(fx, id, elsewhere.filePath(u"outside%1.txt"_s.arg(id)));
        // QVERIFY inside addDependents only returns from that helper, so the test checks for
        // failure here and stops.
        if (QTest::currentTestFailed())
            return;
    }
    const int before2 = dependentRows(fx, 2);
    CustomerStore store(fx.db(), fx.filesFolder());

    // Deleting customers 1 and 3 must clear every counted dependent row and the files inside the
    // folder. Customer 2 must be left exactly as it was.
    QVERIFY2(store.deleteCustomers({1, 3}), qPrintable(store.lastError()));

    for (const int id : {1, 3}) {
        QCOMPARE(dependentRows(fx, id), 0);
        QVERIFY(!QFile::exists(QDir(fx.filesFolder()).filePath(u"cust%1a.txt"_s.arg(id))));
        QVERIFY(!QFile::exists(QDir(fx.filesFolder()).filePath(u"busi%1.txt"_s.arg(id))));
        // Named by the database, but outside the files folder: never deleted.
        QVERIFY(QFile::exists(elsewhere.filePath(u"outside%1.txt"_s.arg(id))));
    }
    QCOMPARE(dependentRows(fx, 2), before2);
    QVERIFY(QFile::exists(QDir(fx.filesFolder()).filePath(u"cust2a.txt"_s)));
    // Call and order rows are kept, reassigned to cust_id -999: one from customer 1 and one from
    // customer 3.
    QCOMPARE(fx.count(u"select count(*) from call_info where cust_id = -999"_s), 2);
    QCOMPARE(fx.count(u"select count(*) from orders where cust_id = -999"_s), 2);
}

void TestCustomerStore::deleteCustomersIsAllOrNothing()
{
    CustomerTestDatabase fx;
    QTemporaryDir elsewhere;
    for (const int id : {1, 2}) {
        fx.addCustomer(id, u"c"_s);
        addDependents(fx, id, elsewhere.filePath(u"outside%1.txt"_s.arg(id)));
        if (QTest::currentTestFailed())
            return;
    }
    const int before = dependentRows(fx, 1) + dependentRows(fx, 2);
    // The trigger aborts only the delete of customer 2, after customer 1's rows may already have
    // been deleted within the same call.
    fx.exec(u"create trigger refuse before delete on cust_info when old.cust_id = 2 "
            "begin select raise(abort, 'refused'); end"_s);
    CustomerStore store(fx.db(), fx.filesFolder());

    QVERIFY(!store.deleteCustomers({1, 2}));
    QVERIFY(store.lastError().contains(u"refused"_s));
    // The failed delete must leave both customers' rows and customer 1's files in place. No file
    // may be removed unless the whole delete succeeds, and the trigger's message is passed through
    // lastError.
    QCOMPARE(dependentRows(fx, 1) + dependentRows(fx, 2), before);
    QVERIFY(QFile::exists(QDir(fx.filesFolder()).filePath(u"cust1a.txt"_s)));
    QVERIFY(QFile::exists(QDir(fx.filesFolder()).filePath(u"busi1.txt"_s)));
}

void TestCustomerStore::deleteBusinessRecordRemovesItsValuesAndFiles()
{
    CustomerTestDatabase fx;
    QTemporaryDir elsewhere;
    fx.addCustomer(1, u"c"_s);
    addDependents(fx, 1, elsewhere.filePath(u"outside.txt"_s));
    CustomerStore store(fx.db(), fx.filesFolder());

    // Deleting record 10 removes its extension values, its file rows and its file inside the
    // folder.
    QVERIFY2(store.deleteBusinessRecord(10), qPrintable(store.lastError()));
    QCOMPARE(fx.count(u"select count(*) from busi_info where busi_id = 10"_s), 0);
    QCOMPARE(fx.count(u"select count(*) from busi_ext_info where busi_id = 10"_s), 0);
    QCOMPARE(fx.count(u"select count(*) from busi_Files where busi_id = 10"_s), 0);
    QVERIFY(!QFile::exists(QDir(fx.filesFolder()).filePath(u"busi1.txt"_s)));
    // Record 11 and the customer's other rows stay.
    QCOMPARE(fx.count(u"select count(*) from busi_info where busi_id = 11"_s), 1);
    QCOMPARE(fx.count(u"select count(*) from busi_ext_info where busi_id = 11"_s), 1);
    QCOMPARE(fx.count(u"select count(*) from cust_phone where cust_id = 1"_s), 1);
}

QTEST_GUILESS_MAIN(TestCustomerStore)
#include "tst_customerstore.moc"
