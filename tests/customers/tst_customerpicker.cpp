/*
 * Checks the customer picker, the special-number lists and the mirroring of phone columns, each
 * against its own fresh CustomerTestDatabase seeded by fill. The picker cases set a mode, then
 * call close with the focused customer, whether the dialog was accepted and the selected ids. They
 * then read numbers(), names(), chosenCustomerId() or the cust_phone table. Each data-driven slot
 * takes its rows from the matching _data function through QFETCH, so column names and types must
 * agree.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerPicker.h"
#include "customers/CustomerStore.h"
#include "customers/SpecialNumbers.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCustomerPicker : public QObject
{
    Q_OBJECT

private:
    // 1 张三 with a mobile and a fax, 2 李四 with a fax, 3 王五 without numbers.
    void fill(const CustomerTestDatabase& fx)
    {
        fx.addCustomer(1, u"张三"_s);
        fx.addCustomer(2, u"李四"_s);
        fx.addCustomer(3, u"王五"_s);
        // Type 1 marks the mobile and type 2 the faxes; the mode rows below pick numbers by these
        // types.
        fx.exec(u"insert into cust_phone(Tel, type, cust_id) values('13900000001', 1, 1), ('059100000001', "
                u"2, 1), "
                "('059100000002', 2, 2)"_s);
    }

private Q_SLOTS:
    void okCollectsTheSelectedCustomersNumbers_data();
    void okCollectsTheSelectedCustomersNumbers();
    void addNumberModeAddsToTheFocusedCustomer_data();
    void addNumberModeAddsToTheFocusedCustomer();
    void specialListHoldsEachNumberOnce();
    void mirroredNumbersFollowThePhoneColumns_data();
    void mirroredNumbersFollowThePhoneColumns();
};

void TestCustomerPicker::okCollectsTheSelectedCustomersNumbers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("names");

    // Mode 2 returns every number of the selected customers, one name per number, so 张三 appears
    // twice; customer 3 has none and adds nothing.
    QTest::newRow("all numbers") << 2 << true << QList<int>({1, 2, 3})
                                 << QStringList({u"13900000001"_s, u"059100000001"_s, u"059100000002"_s})
                                 << QStringList({u"张三"_s, u"张三"_s, u"李四"_s});
    // Mode 3 keeps only type 2 rows: 张三's 059100000001 and 李四's 059100000002.
    QTest::newRow("fax numbers") << 3 << true << QList<int>({1, 2})
                                 << QStringList({u"059100000001"_s, u"059100000002"_s})
                                 << QStringList({u"张三"_s, u"李四"_s});
    // Mode 7 is expected to give the same result as mode 3.
    QTest::newRow("another mode means fax")
            << 7 << true << QList<int>({1}) << QStringList({u"059100000001"_s}) << QStringList({u"张三"_s});
    QTest::newRow("nothing selected") << 2 << true << QList<int>() << QStringList() << QStringList();
    QTest::newRow("cancel keeps the lists")
            << 2 << false << QList<int>({1}) << QStringList({u"kept"_s}) << QStringList({u"kept"_s});
}

void TestCustomerPicker::okCollectsTheSelectedCustomersNumbers()
{
    QFETCH(int, mode);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, names);
    CustomerTestDatabase fx;
    fill(fx);
    fx.addCustomer(4, u"kept"_s);
    fx.exec(u"insert into cust_phone(Tel, type, cust_id) values('kept', 2, 4)"_s);
    CustomerPicker picker(fx.db());
    // Before any close, the chosen id is -999.
    QCOMPARE(picker.chosenCustomerId(), -999);
    // An earlier showing filled the lists.
    picker.setMode(3);
    // Fills both lists with customer 4's 'kept', so the accepted rows show the lists being
    // replaced, not appended to.
    QVERIFY(picker.close(4, true, {4}));

    picker.setMode(mode);
    QVERIFY2(picker.close(selected.isEmpty() ? 1 : selected.constFirst(), accepted, selected),
             qPrintable(picker.lastError()));
    QCOMPARE(picker.numbers(), numbers);
    QCOMPARE(picker.names(), names);
    QCOMPARE(picker.chosenCustomerId(), selected.isEmpty() ? 1 : selected.constFirst());
}

void TestCustomerPicker::addNumberModeAddsToTheFocusedCustomer_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("type");
    // Blanks around the number are trimmed before it is stored, and numbers starting 13 or 15 are
    // expected as type 1, others as 0.
    QTest::newRow("mobile 13") << " 13912345678 " << 1;
    QTest::newRow("mobile 15") << "15012345678" << 1;
    QTest::newRow("fixed line") << "059187654321" << 0;
    // The quote is stored as typed.
    QTest::newRow("quote kept") << "0591'1" << 0;
}

void TestCustomerPicker::addNumberModeAddsToTheFocusedCustomer()
{
    QFETCH(QString, number);
    QFETCH(int, type);
    CustomerTestDatabase fx;
    fill(fx);
    CustomerPicker picker(fx.db());
    picker.setMode(CustomerPicker::AddNumber);
    picker.setNumberToAdd(number);
    // Customer 3 has no numbers, so the select can only find the row this close added, with if_ext
    // 0; numbers() stays empty in this mode.
    QVERIFY(picker.close(3, true, {}));
    QSqlQuery q(fx.db());
    QVERIFY(q.exec(u"select Tel, type, if_ext from cust_phone where cust_id = 3"_s) && q.next());
    QCOMPARE(q.value(0).toString(), number.trimmed());
    QCOMPARE(q.value(1).toInt(), type);
    QCOMPARE(q.value(2).toInt(), 0);
    QVERIFY(picker.numbers().isEmpty());

    // A cancelled close adds no row.
    QVERIFY(picker.close(3, false, {}));
    QCOMPARE(fx.count(u"select count(*) from cust_phone where cust_id = 3"_s), 1);
}

void TestCustomerPicker::specialListHoldsEachNumberOnce()
{
    CustomerTestDatabase fx;
    fill(fx);
    // Customer 1 now has three rows but only two distinct numbers.
    fx.exec(u"insert into cust_phone(Tel, type, cust_id) values('13900000001', 1, 1)"_s);
    SpecialNumbers lists(fx.db());
    // Adding twice must not duplicate rows: each list ends with one row per distinct number, and
    // the name is copied into spec_phone.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(lists.addCustomer(1, SpecialNumbers::List::DoNotRecord));
        QVERIFY(lists.addCustomer(1, SpecialNumbers::List::RejectCalls));
    }
    QCOMPARE(fx.count(u"select count(*) from spec_phone where type = 0 and cust_id = 1"_s), 2);
    QCOMPARE(fx.count(u"select count(*) from spec_phone where type = 2 and cust_id = 1"_s), 2);
    QCOMPARE(fx.scalar(u"select cust_name from spec_phone where tel = '059100000001' and type = 0"_s)
                     .toString(),
             u"张三"_s);
}

void TestCustomerPicker::mirroredNumbersFollowThePhoneColumns_data()
{
    QTest::addColumn<QVariantList>("columns"); // mp1, home_tel2, comp_tel3
    QTest::addColumn<QStringList>("expected");
    // The blank column is skipped, and separators are stripped: "139-1234-5678" becomes
    // 13912345678 and "(0591) 8765" becomes 05918765. The old if_ext 0 row is replaced, while
    // 'own' with a null if_ext stays. Ordering by Tel gives 05918765, 13912345678, own.
    QTest::newRow("filled columns replace the mirrored numbers")
            << QVariantList{u"139-1234-5678"_s, u" "_s, u"(0591) 8765"_s}
            << QStringList({u"05918765"_s, u"13912345678"_s, u"own"_s});
    // With every column blank or null, the existing mirrored row is kept.
    QTest::newRow("all blank leaves them")
            << QVariantList{QVariant(), u"  "_s, QVariant()} << QStringList({u"13900000001"_s, u"own"_s});
}

void TestCustomerPicker::mirroredNumbersFollowThePhoneColumns()
{
    QFETCH(QVariantList, columns);
    QFETCH(QStringList, expected);
    CustomerTestDatabase fx;
    fx.addCustomer(1, u"张三"_s);
    fx.exec(u"update cust_info set mp1 = ?, home_tel2 = ?, comp_tel3 = ? where cust_id = 1"_s, columns);
    fx.exec(u"insert into cust_phone(Tel, cust_id, if_ext) values('13900000001', 1, 0), ('own', 1, null)"_s);
    CustomerStore store(fx.db(), fx.filesFolder());
    QVERIFY2(store.mirrorPhoneColumns(1), qPrintable(store.lastError()));
    QSqlQuery q(fx.db());
    QVERIFY(q.exec(u"select Tel from cust_phone where cust_id = 1 order by Tel"_s));
    QStringList numbers;
    while (q.next())
        numbers.append(q.value(0).toString());
    QCOMPARE(numbers, expected);
}

QTEST_GUILESS_MAIN(TestCustomerPicker)
#include "tst_customerpicker.moc"
