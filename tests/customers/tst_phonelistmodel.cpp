/*
 * Drives PhoneListModel, an editable item model of one customer's phone numbers, against a
 * CustomerTestDatabase. The model is built with a callback that yields the customer id to post
 * under, and the callback is asked again on each post. load picks whose rows are shown, appendRow
 * and setData edit a pending row, and post writes it to cust_phone. Where attached,
 * QAbstractItemModelTester checks the model's rows and signals for consistency.
 */
#include "CustomerTestDatabase.h"
#include "customers/PhoneListModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

class TestPhoneListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postedNumber_data();
    void postedNumber();
    void pendingCustomerIsPostedFirst();
    void noCustomerMeansNoRow();
    void cancelRestoresOrDrops();
    void removeDeletesStoredRow();
};

// Typed text is reduced to its digits before storage. With no chosen type, the type is guessed
// from the prefix: 013, 015 and 139 numbers become 1, while 18x and fixed-line numbers stay 0. A
// type the user chose is kept even when the number looks like a mobile.
void TestPhoneListModel::postedNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("chosenType");
    QTest::addColumn<QString>("storedTel");
    QTest::addColumn<int>("storedType");

    QTest::newRow("brackets and dashes") << "(0591) 8765-4321 " << QVariant() << "059187654321" << 0;
    QTest::newRow("013 prefix") << "013 912 345 678" << QVariant() << "013912345678" << 1;
    QTest::newRow("139 mobile") << "139-1234-5678" << QVariant() << "13912345678" << 1;
    QTest::newRow("015 prefix") << "015012345678" << QVariant() << "015012345678" << 1;
    QTest::newRow("18x is no mobile by prefix") << "18912345678" << QVariant() << "18912345678" << 0;
    QTest::newRow("chosen fax kept") << "13912345678" << QVariant(2) << "13912345678" << 2;
    QTest::newRow("chosen fixed kept") << "15912345678" << QVariant(0) << "15912345678" << 0;
}

void TestPhoneListModel::postedNumber()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, chosenType);
    QFETCH(QString, storedTel);
    QFETCH(int, storedType);

    CustomerTestDatabase f;
    f.addCustomer(7, QStringLiteral("张三"));
    PhoneListModel model(f.db(), [] { return std::optional<int>(7); });
    QAbstractItemModelTester tester(&model);
    QVERIFY(model.load(7));
    QVERIFY(model.appendRow());
    QVERIFY(model.setData(model.index(0, PhoneListModel::TelColumn), typed));
    if (chosenType.isValid())
        QVERIFY(model.setData(model.index(0, PhoneListModel::TypeColumn), chosenType));
    QVERIFY2(model.post(), qPrintable(model.lastError()));

    QCOMPARE(f.scalar(QStringLiteral("select Tel from cust_phone where cust_id=7")).toString(), storedTel);
    QCOMPARE(f.scalar(QStringLiteral("select type from cust_phone where cust_id=7")).toInt(), storedType);
    // The model's own row shows the normalized number, and no unposted row is left.
    QCOMPARE(model.tel(0), storedTel);
    QVERIFY(!model.hasPendingRow());
}

void TestPhoneListModel::pendingCustomerIsPostedFirst()
{
    CustomerTestDatabase f;
    int posts = 0;
    // The first call inserts customer 12 as if it were saved on demand; later calls only return
    // the id.
    PhoneListModel model(f.db(), [&]() -> std::optional<int> {
        if (posts++ == 0)
            f.addCustomer(12, QStringLiteral("新客户"));
        return 12;
    });
    // With nullopt no customer is loaded yet, so the id must come from the callback.
    model.load(std::nullopt);
    QVERIFY(model.appendRow());
    model.setData(model.index(0, PhoneListModel::TelColumn), QStringLiteral("13800000000"));
    QVERIFY(model.appendRow()); // posts the first row
    model.setData(model.index(1, PhoneListModel::TelColumn), QStringLiteral("059100000"));
    QVERIFY(model.post());
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_phone where cust_id=12")), 2);
    // One customer row shows the customer was created only once, although two phone rows were
    // posted.
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_info where cust_id=12")), 1);
}

void TestPhoneListModel::noCustomerMeansNoRow()
{
    CustomerTestDatabase f;
    // The callback yields no id, so post must fail with the model's message and write nothing.
    PhoneListModel model(f.db(), [] { return std::optional<int>(); });
    model.load(std::nullopt);
    QVERIFY(model.appendRow());
    model.setData(model.index(0, PhoneListModel::TelColumn), QStringLiteral("13800000000"));
    QVERIFY(!model.post());
    QCOMPARE(model.lastError(), QStringLiteral("请先新增客户"));
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_phone")), 0);
}

void TestPhoneListModel::cancelRestoresOrDrops()
{
    CustomerTestDatabase f;
    f.addCustomer(3, QStringLiteral("李四"));
    f.exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13900000001', 1, 3)"));
    PhoneListModel model(f.db(), [] { return std::optional<int>(3); });
    QAbstractItemModelTester tester(&model);
    model.load(3);
    QCOMPARE(model.rowCount(), 1);

    // An unposted edit to a stored row; cancel is expected to bring back the stored number.
    model.setData(model.index(0, PhoneListModel::TelColumn), QStringLiteral("1"));
    model.cancel();
    QCOMPARE(model.tel(0), QStringLiteral("13900000001"));

    model.appendRow();
    QCOMPARE(model.rowCount(), 2);
    // cancel drops the appended, never-posted row and leaves the stored one.
    model.cancel();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(f.scalar(QStringLiteral("select Tel from cust_phone")).toString(),
             QStringLiteral("13900000001"));
}

void TestPhoneListModel::removeDeletesStoredRow()
{
    CustomerTestDatabase f;
    f.addCustomer(3, QStringLiteral("李四"));
    f.exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13900000001', 1, 3)"));
    f.exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13900000002', 1, 3)"));
    // The same number under customer 4 must survive, so removal is expected to match the customer
    // as well as the number.
    f.exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13900000001', 1, 4)"));
    PhoneListModel model(f.db(), [] { return std::optional<int>(3); });
    model.load(3);
    QVERIFY(model.removeRow(0));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_phone where cust_id=3")), 1);
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_phone where cust_id=4")), 1);
}

QTEST_GUILESS_MAIN(TestPhoneListModel)
#include "tst_phonelistmodel.moc"
