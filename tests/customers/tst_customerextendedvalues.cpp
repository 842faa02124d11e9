/*
 * Tests CustomerExtendedValues, which loads and saves one customer's extended field values. Field
 * definitions of kind 0 are added to cust_ext_object by addCustomerField. load returns the rows
 * for a customer or an empty optional with lastError, and the tests check that it creates missing
 * cust_ext_info rows only once. save writes back the rows of the customer given.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerExtendedValues.h"

#include <QTest>

namespace {

// A customer field definition (kind 0) with its value type and row height.
void addCustomerField(const CustomerTestDatabase& f, int extId, const QString& name, int valueType = 0,
                      int rowHeight = 20)
{
    f.exec(QStringLiteral("insert into cust_ext_object(Ext_id, ext_name, ifTel, ext_filed_type, VALUE_TYPE, "
                          "colheight) values(?, ?, 0, 0, ?, ?)"),
           {extId, name, valueType, rowHeight});
}

} // namespace

class TestCustomerExtendedValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLoadCreatesRowsOnce();
    void saveWritesOnlyThatCustomer();
};

void TestCustomerExtendedValues::firstLoadCreatesRowsOnce()
{
    CustomerTestDatabase f;
    f.addCustomer(5, QStringLiteral("王五"));
    // Fields are added out of id order and one name has blanks around it. Field 3 is of kind 1, so
    // load must leave it out.
    addCustomerField(f, 2, QStringLiteral(" 生日 "), 2, 40);
    addCustomerField(f, 1, QStringLiteral("爱好"), 0, 20);
    f.exec(QStringLiteral(
            "insert into cust_ext_object(Ext_id, ext_name, ext_filed_type) values(3, '来往', 1)"));

    CustomerExtendedValues values(f.db());
    // The second pass proves that loading again neither adds rows nor changes what is returned.
    for (int pass = 0; pass < 2; ++pass) {
        const auto rows = values.load(5);
        QVERIFY2(rows, qPrintable(values.lastError()));
        QCOMPARE(rows->size(), 2);
        // Rows come back ordered by field id, with the name trimmed and the value type given as
        // text.
        QCOMPARE(rows->at(0).extId, 1);
        QCOMPARE(rows->at(1).name, QStringLiteral("生日"));
        QCOMPARE(rows->at(1).valueType, QStringLiteral("2"));
        QCOMPARE(rows->at(1).rowHeight, 40);
        QCOMPARE(rows->at(1).value, QString());
    }
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_ext_info where cust_id=5")), 2);
}

void TestCustomerExtendedValues::saveWritesOnlyThatCustomer()
{
    CustomerTestDatabase f;
    f.addCustomer(5, QStringLiteral("王五"));
    f.addCustomer(6, QStringLiteral("赵六"));
    addCustomerField(f, 1, QStringLiteral("爱好"));
    CustomerExtendedValues values(f.db());
    // Customer 6 already has its rows, so a save for customer 5 must leave them untouched.
    QVERIFY(values.load(6));
    auto rows = values.load(5);
    QVERIFY(rows);
    (*rows)[0].value = QStringLiteral("it's 100% 'quoted'");
    QVERIFY(values.save(5, *rows));
    QCOMPARE(values.load(5)->at(0).value, QStringLiteral("it's 100% 'quoted'"));
    QCOMPARE(values.load(6)->at(0).value, QString());
}

QTEST_GUILESS_MAIN(TestCustomerExtendedValues)
#include "tst_customerextendedvalues.moc"
