/*
 * Tests CustomerListModel, a table of one group's cust_info rows. Rows load in batches of
 * batchSize through canFetchMore and fetchMore, while totalCount reports every matching row.
 * setGroup and setFilter reload the model. customerChanged and customersRemoved patch single
 * customers without a full reload. mimeData exports customer ids once a drag MIME type has been
 * set.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerListModel.h"

#include <QMimeData>
#include <QTest>

class TestCustomerListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsInBatches();
    void filter_data();
    void filter();
    void changedCustomers();
    void dragCarriesIds();
};

namespace {

// A recursive CTE inserts ids 1..count named 客户 plus the id. Sex is the id modulo 3, so the codes
// cycle 1, 2, 0.
void addMany(const CustomerTestDatabase& f, int count, int groupId)
{
    f.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                          "insert into cust_info(cust_id, cust_name, sex, group_id) "
                          "select i, '客户' || i, i % 3, ? from n"),
           {count, groupId});
}

} // namespace

void TestCustomerListModel::readsInBatches()
{
    CustomerTestDatabase f;
    addMany(f, 450, 7);
    // Customer 1000 is in group 8 and must not be counted for group 7.
    f.addCustomer(1000, QStringLiteral("别组"), 8);
    CustomerListModel model(f.db());
    QVERIFY(model.setGroup(7));
    QCOMPARE(model.totalCount(), 450);
    QCOMPARE(model.rowCount(), CustomerListModel::batchSize);
    QVERIFY(model.canFetchMore({}));
    // Together with the first batch, these two fetches cover all 450 rows.
    model.fetchMore({});
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 450);
    QVERIFY(!model.canFetchMore({}));
    QCOMPARE(model.customerId(449), 450);
    // Rows 0, 1 and 2 are customers 1, 2 and 3, whose sex codes are 1, 2 and 0. Each code shows
    // its own text.
    QCOMPARE(model.data(model.index(0, CustomerListModel::SexColumn)).toString(), QStringLiteral("女士"));
    QCOMPARE(model.data(model.index(1, CustomerListModel::SexColumn)).toString(), QStringLiteral("未知"));
    QCOMPARE(model.data(model.index(2, CustomerListModel::SexColumn)).toString(), QStringLiteral("先生"));
    // An empty group clears the model.
    QVERIFY(model.setGroup(std::nullopt));
    QCOMPARE(model.rowCount(), 0);
}

void TestCustomerListModel::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");
    // Matches come from the name, the address and the company address. The text is trimmed. % and
    // _ match only themselves, so 'a_b' does not find company 'axb'. Customer 6 is in group 4 and
    // never shows.
    QTest::newRow("name") << "王" << QList<int>{1, 4};
    QTest::newRow("company address") << " 鼓楼 " << QList<int>{2};
    QTest::newRow("home address") << "仓山" << QList<int>{3};
    QTest::newRow("percent is no wildcard") << "100%" << QList<int>{4};
    QTest::newRow("underscore is no wildcard") << "a_b" << QList<int>{};
    QTest::newRow("quote") << "O'B" << QList<int>{5};
    QTest::newRow("blank shows all") << "  " << QList<int>{1, 2, 3, 4, 5};
}

void TestCustomerListModel::filter()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    CustomerTestDatabase f;
    f.exec(QStringLiteral(
            "insert into cust_info(cust_id, cust_name, company, addr, company_addr, group_id) values "
            "(1, '王一', '', '', '', 3), (2, '李二', 'axb', '', '福州鼓楼', 3), "
            "(3, '张三', '', '福州仓山', '', 3), (4, '王100%', '', '', '', 3), "
            "(5, 'O''Brien', '', '', '', 3), (6, '王六', '', '', '', 4)"));
    CustomerListModel model(f.db());
    model.setGroup(3);
    QVERIFY(model.setFilter(text));
    QList<int> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.customerId(row));
    QCOMPARE(shown, ids);
    // totalCount follows the filter, not the whole group.
    QCOMPARE(model.totalCount(), int(ids.size()));
}

void TestCustomerListModel::changedCustomers()
{
    CustomerTestDatabase f;
    addMany(f, 250, 7);
    CustomerListModel model(f.db());
    model.setGroup(7);
    // Beyond the loaded rows: counted, and it comes with its batch.
    f.addCustomer(300, QStringLiteral("新"), 7);
    QVERIFY(model.customerChanged(300));
    QCOMPARE(model.totalCount(), 251);
    QCOMPARE(model.rowOf(300), -1);
    model.fetchMore({});
    QCOMPARE(model.rowOf(300), 250);
    // A renamed customer, one moved away, one deleted.
    f.exec(QStringLiteral("update cust_info set cust_name='改名' where cust_id=5"));
    f.exec(QStringLiteral("update cust_info set group_id=8 where cust_id=6"));
    QVERIFY(model.customerChanged(5));
    QVERIFY(model.customerChanged(6));
    QCOMPARE(model.data(model.index(4, CustomerListModel::NameColumn)).toString(), QStringLiteral("改名"));
    QCOMPARE(model.rowOf(6), -1);
    // Worked count: 251 rows, minus customer 6 moved to group 8, minus customers 7 and 8, leaves
    // 248.
    model.customersRemoved({7, 8});
    QCOMPARE(model.rowCount(), 248);
    QCOMPARE(model.totalCount(), 248);
}

void TestCustomerListModel::dragCarriesIds()
{
    CustomerTestDatabase f;
    addMany(f, 5, 7);
    CustomerListModel model(f.db());
    model.setGroup(7);
    // No MIME types are offered until a drag type is set.
    QCOMPARE(model.mimeTypes(), QStringList());
    model.setDragMimeType(QStringLiteral("application/x-test"));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> data(
            model.mimeData({model.index(1, 0), model.index(1, 1), model.index(3, 0)}));
    QCOMPARE(data->data(QStringLiteral("application/x-test")), QByteArray("2,4"));
}

QTEST_GUILESS_MAIN(TestCustomerListModel)
#include "tst_customerlistmodel.moc"
