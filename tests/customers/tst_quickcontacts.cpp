/*
 * Tests QuickContacts::addCustomer, which copies one customer's numbers from cust_phone into
 * quick_list for a given user. It returns an Addition holding the customer's name, the numbers
 * newly added and those already present. A number already in quick_list counts as present whoever
 * added it, so a repeat call adds nothing.
 */
#include "CustomerTestDatabase.h"
#include "customers/QuickContacts.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestQuickContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addsNewNumbersAndReportsTheOthers();
    void customerWithoutNumbersAddsNothing();
};

void TestQuickContacts::addsNewNumbersAndReportsTheOthers()
{
    CustomerTestDatabase fx;
    // The quote and percent sign in the name must come back and be stored unchanged.
    fx.addCustomer(7, u"O'Neil 50%"_s);
    fx.addCustomer(8, u"other"_s);
    for (const auto& [tel, type] :
         {std::pair{u"13900000001"_s, 1}, {u"059100000002"_s, 0}, {u"13900000003"_s, 1}})
        fx.exec(u"insert into cust_phone(Tel, type, cust_id) values(?, ?, 7)"_s, {tel, type});
    // Added earlier by another user: a number is there at most once, whoever added it.
    fx.exec(u"insert into quick_list(cust_id, cust_name, tel, tel_type, user_id) values(8, 'other', "
            "'13900000003', 1, 5)"_s);

    QuickContacts contacts(fx.db());
    // The second argument ends up as user_id in the new rows.
    const std::optional<QuickContacts::Addition> first = contacts.addCustomer(7, 2);
    QVERIFY2(first, qPrintable(contacts.lastError()));
    QCOMPARE(first->customerName, u"O'Neil 50%"_s);
    QCOMPARE(first->added, QStringList({u"13900000001"_s, u"059100000002"_s}));
    // 13900000003 is already listed under customer 8, so it is reported rather than added again.
    QCOMPARE(first->alreadyThere, QStringList({u"13900000003"_s}));

    QSqlQuery q(fx.db());
    QVERIFY(q.exec(
            u"select cust_id, cust_name, tel_type, user_id from quick_list where tel = '059100000002'"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 7);
    QCOMPARE(q.value(1).toString(), u"O'Neil 50%"_s);
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 2);

    const std::optional<QuickContacts::Addition> again = contacts.addCustomer(7, 2);
    QVERIFY(again);
    QVERIFY(again->added.isEmpty());
    // All three numbers are now present, and the table still holds exactly three rows.
    QCOMPARE(again->alreadyThere.size(), 3);
    QCOMPARE(fx.count(u"select count(*) from quick_list"_s), 3);
}

void TestQuickContacts::customerWithoutNumbersAddsNothing()
{
    CustomerTestDatabase fx;
    // A customer with no numbers gives a successful result with both lists empty.
    fx.addCustomer(7, u"nobody"_s);
    QuickContacts contacts(fx.db());
    const std::optional<QuickContacts::Addition> addition = contacts.addCustomer(7, 0);
    QVERIFY(addition);
    QVERIFY(addition->added.isEmpty() && addition->alreadyThere.isEmpty());
    QCOMPARE(fx.count(u"select count(*) from quick_list"_s), 0);
}

QTEST_GUILESS_MAIN(TestQuickContacts)
#include "tst_quickcontacts.moc"
