/*
 * Tests CustomerEditor together with CustomerStore on a fresh database. They cover posting a new
 * customer, moving the first number into cust_phone with a type taken from its prefix, the
 * defaults of a new customer, and edits of a stored one. The editor is started with startNew or
 * open, filled with setters, and post returns the customer id or an empty optional together with
 * lastError.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerEditor.h"
#include "customers/CustomerStore.h"

#include <QTest>

class TestCustomerEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstNumberOfNewCustomer_data();
    void firstNumberOfNewCustomer();
    void defaultsOfNewCustomer();
    void editWritesOnlyWhenChanged();
};

void TestCustomerEditor::firstNumberOfNewCustomer_data()
{
    // The type is 1 for 159 and for 139 once the blanks are ignored, and 0 for 0591 and 013.
    QTest::addColumn<QString>("mp1");
    QTest::addColumn<int>("type");
    QTest::newRow("159 mobile") << "15912345678" << 1;
    QTest::newRow("13x after blanks") << " 13912345678 " << 1;
    QTest::newRow("0591 fixed") << "059187654321" << 0;
    QTest::newRow("013 not recognised here") << "013912345678" << 0;
}

void TestCustomerEditor::firstNumberOfNewCustomer()
{
    QFETCH(QString, mp1);
    QFETCH(int, type);
    CustomerTestDatabase f;
    CustomerStore store(f.db(), f.filesFolder());
    CustomerEditor editor(f.db(), store);
    editor.startNew();
    // A quote and a percent sign in the name must be stored as given.
    editor.setName(QStringLiteral("O'Brien 100%"));
    editor.setMp1(mp1);
    const std::optional<int> id = editor.post();
    QVERIFY2(id, qPrintable(editor.lastError()));
    // The number is stored in cust_phone exactly as entered, blanks included, while cust_info.mp1
    // stays empty.
    QCOMPARE(f.scalar(QStringLiteral("select Tel from cust_phone where cust_id=?"), {*id}).toString(), mp1);
    QCOMPARE(f.scalar(QStringLiteral("select type from cust_phone where cust_id=?"), {*id}).toInt(), type);
    QCOMPARE(f.scalar(QStringLiteral("select mp1 from cust_info where cust_id=?"), {*id}).toString(),
             QString());
    QCOMPARE(f.scalar(QStringLiteral("select cust_name from cust_info where cust_id=?"), {*id}).toString(),
             QStringLiteral("O'Brien 100%"));

    // Posting again writes no second number.
    editor.setRemark(QStringLiteral("备注"));
    QCOMPARE(editor.post(), id);
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_phone")), 1);
}

void TestCustomerEditor::defaultsOfNewCustomer()
{
    CustomerTestDatabase f;
    // With only id 41 present, the new customer is expected to get 42.
    f.addCustomer(41, QStringLiteral("旧"));
    CustomerStore store(f.db(), f.filesFolder());
    CustomerEditor editor(f.db(), store);
    editor.startNew();
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_info")), 1); // nothing until posted
    const std::optional<int> id = editor.post();
    QCOMPARE(id, std::optional<int>(42));
    // A new customer that is posted without any input gets a default name, group -999 and no phone
    // row.
    QCOMPARE(editor.name(), QStringLiteral("新客户"));
    QCOMPARE(editor.groupId(), std::optional<int>(-999));
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_phone")), 0);
}

void TestCustomerEditor::editWritesOnlyWhenChanged()
{
    CustomerTestDatabase f;
    f.addGroup(3, QStringLiteral("组"), -1);
    f.addCustomer(7, QStringLiteral("张三"));
    CustomerStore store(f.db(), f.filesFolder());
    CustomerEditor editor(f.db(), store);
    QVERIFY(editor.open(7));
    QVERIFY(!editor.isNew());
    // Posting with nothing changed leaves update_date null, so no update was written.
    QCOMPARE(editor.post(), std::optional<int>(7));
    QVERIFY(f.scalar(QStringLiteral("select update_date from cust_info where cust_id=7")).isNull());
    editor.setSex(1);
    editor.setGroupId(3);
    QCOMPARE(editor.post(), std::optional<int>(7));
    QCOMPARE(f.scalar(QStringLiteral("select sex from cust_info where cust_id=7")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("select group_id from cust_info where cust_id=7")).toInt(), 3);
    // Opening an id that does not exist fails.
    QVERIFY(!editor.open(8));
}

QTEST_GUILESS_MAIN(TestCustomerEditor)
#include "tst_customereditor.moc"
