/*
 * Exercises the quick-contact model against a fresh test database for each case. Each case seeds
 * quick_list (and, for additions, cust_phone) through raw SQL helpers, then builds a
 * QuickContactList over the same connection. It loads one user's list and checks both the model's
 * rows and the table contents afterwards. init creates the database before each test function and
 * cleanup drops it, so no rows carry over between cases. Three cases attach a
 * QAbstractItemModelTester, so every row change the model signals during the case is checked for
 * consistency as it happens.
 */
#include "EngineTestDatabase.h"
#include "engine/QuickContactList.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// One user's quick contacts over the database: reading the own list, adding a new
// customer's numbers, removing a contact and finding one by name.
class TestQuickContactList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadsTheUsersOwnListInOrder();
    void addsOnlyNumbersNoListHolds();
    void removesFromTheOwnListOnly();
    void failedRemovalChangesNothing();
    void findsByName_data();
    void findsByName();

private:
    // Prepares the statement on the test database's connection and binds the values positionally
    // in list order, so their count and order must match the ? markers. A failed exec fails the
    // case with the SQL text as the message; QVERIFY2 returns from this helper only.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(m_db->db());
        q.prepare(sql);
        for (const QVariant& value : values)
            q.addBindValue(value);
        QVERIFY2(q.exec(), qPrintable(sql));
    }
    // Every row seeded here gets tel_type 1, so a different type in the table can only come from
    // the model's own inserts.
    void addQuick(int customerId, const QString& name, const QString& tel, int userId)
    {
        exec(u"insert into quick_list(cust_id, cust_name, tel, tel_type, user_id) values(?, ?, ?, 1, ?)"_s,
             {customerId, name, tel, userId});
    }
    // Yields the first column of the first row as an int, or -1 when the query fails or returns no
    // row, so a broken query shows up as a QCOMPARE mismatch.
    int scalar(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(m_db->db());
        q.prepare(sql);
        for (const QVariant& value : values)
            q.addBindValue(value);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    // Collects each contact's number in model order, so the comparisons check both membership and
    // order.
    static QStringList numbers(const QuickContactList& list)
    {
        QStringList found;
        for (const auto& c : list.contacts())
            found << c.number;
        return found;
    }

    // Recreated by init and destroyed by cleanup, so each test function starts from an empty
    // database.
    std::unique_ptr<EngineTestDatabase> m_db;
};

void TestQuickContactList::init()
{
    m_db = std::make_unique<EngineTestDatabase>();
}

void TestQuickContactList::cleanup()
{
    m_db.reset();
}

void TestQuickContactList::loadsTheUsersOwnListInOrder()
{
    // Rows for users 1 and 2 are interleaved. load(1) must keep only user 1's rows, in insertion
    // order (customer 7 before customer 4), not in customer-id order.
    addQuick(7, u"王五"_s, u"13900000007"_s, 1);
    addQuick(3, u"张三"_s, u"13900000003"_s, 2);
    addQuick(4, u"李四"_s, u"13900000004"_s, 1);
    QuickContactList list(m_db->db());
    QAbstractItemModelTester tester(&list);
    QVERIFY(list.load(1));
    QCOMPARE(numbers(list), (QStringList{u"13900000007"_s, u"13900000004"_s}));
    // Row 1 is the second user-1 row, customer 4, so the name and customer-id columns must read
    // from that contact.
    QCOMPARE(list.index(1, QuickContactList::NameColumn).data().toString(), u"李四"_s);
    QCOMPARE(list.index(1, QuickContactList::CustomerIdColumn).data().toInt(), 4);
    QCOMPARE(list.headerData(QuickContactList::SendColumn, Qt::Horizontal).toString(), u"发送"_s);

    // Loading another user on the same model replaces the rows rather than appending to them.
    QVERIFY(list.load(2));
    QCOMPARE(numbers(list), QStringList{u"13900000003"_s});
}

void TestQuickContactList::addsOnlyNumbersNoListHolds()
{
    // The new customer has three numbers: one in another user's list, one in the own
    // list already and one nobody holds.
    m_db->addCustomer(5, u"新客户"_s, u"13900000005"_s);
    // A type-0 number that no list holds yet; it is the only one that should be added.
    exec(u"insert into cust_phone(Tel, type, cust_id) values('0591-8888', 0, 5)"_s);
    exec(u"insert into cust_phone(Tel, type, cust_id) values('13900000006', 1, 5)"_s);
    // The customer's main number sits in user 2's list, so adding for user 1 must skip it.
    addQuick(5, u"新客户"_s, u"13900000005"_s, 2);
    // Already in user 1's own list, so load puts it first and adding must not duplicate it.
    addQuick(5, u"新客户"_s, u"13900000006"_s, 1);
    QuickContactList list(m_db->db());
    QAbstractItemModelTester tester(&list);
    QVERIFY(list.load(1));

    // Of the three numbers, only 0591-8888 is appended: the one held by user 2 and the one user 1
    // already has are both skipped, leaving two model rows.
    QVERIFY2(list.addCustomer(5), qPrintable(list.lastError()));
    QCOMPARE(numbers(list), (QStringList{u"13900000006"_s, u"0591-8888"_s}));
    QCOMPARE(list.contact(1).name, u"新客户"_s);
    QCOMPARE(list.contact(1).customerId, 5);
    // The added row carries the cust_phone type 0, not the type 1 the seeding helper writes.
    QCOMPARE(scalar(u"select tel_type from quick_list where tel = '0591-8888' and user_id = 1"_s), 0);
    QCOMPARE(scalar(u"select count(*) from quick_list where tel = '13900000006'"_s), 1);
    // The other user's list is as it was.
    QCOMPARE(scalar(u"select count(*) from quick_list where user_id = 2"_s), 1);

    // Adding the customer again adds nothing.
    QVERIFY(list.addCustomer(5));
    // Adding the same customer a second time is idempotent: still two model rows, and three table
    // rows (the two seeded plus the one added).
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(scalar(u"select count(*) from quick_list"_s), 3);
}

void TestQuickContactList::removesFromTheOwnListOnly()
{
    addQuick(3, u"张三"_s, u"13900000003"_s, 1);
    addQuick(4, u"O'Neil"_s, u"13900000004"_s, 1);
    // A row kept from before numbers were kept apart: the same contact in another list.
    addQuick(4, u"O'Neil"_s, u"13900000004"_s, 2);
    QuickContactList list(m_db->db());
    QAbstractItemModelTester tester(&list);
    QVERIFY(list.load(1));
    // The name is put into the question verbatim, apostrophe included, followed by the number in
    // brackets.
    QCOMPARE(list.removeQuestion(1), u"确定要将 O'Neil[13900000004] 从常用联系人中删除吗？"_s);

    // Only user 1's row for that contact is deleted. User 2's row, with the same customer and
    // number, survives, as the count for user 2 checks.
    QVERIFY2(list.remove(1), qPrintable(list.lastError()));
    QCOMPARE(numbers(list), QStringList{u"13900000003"_s});
    QCOMPARE(scalar(u"select count(*) from quick_list where user_id = 1"_s), 1);
    QCOMPARE(scalar(u"select count(*) from quick_list where user_id = 2"_s), 1);
}

void TestQuickContactList::failedRemovalChangesNothing()
{
    addQuick(3, u"张三"_s, u"13900000003"_s, 1);
    QuickContactList list(m_db->db());
    QVERIFY(list.load(1));
    // The trigger aborts every delete on quick_list with the message 'kept', so the removal fails
    // inside the database.
    exec(u"create trigger keep_quick before delete on quick_list begin select raise(abort, 'kept'); end"_s);

    // On failure, lastError carries the database message and the model keeps its row, so the model
    // and the table stay in step.
    QVERIFY(!list.remove(0));
    QVERIFY(list.lastError().contains(u"kept"_s));
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(scalar(u"select count(*) from quick_list"_s), 1);
}

void TestQuickContactList::findsByName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    // Empty text matches nothing (no value, mapped to -1) rather than matching every name.
    QTest::newRow("empty finds nothing") << QString() << -1;
    QTest::newRow("whole name") << u"李四"_s << 1;
    // Li occurs in both Lily (row 2) and Li Lei (row 3); the first row in list order wins.
    QTest::newRow("part of a name, the first that has it") << u"Li"_s << 2;
    // Lowercase lily finds Lily only because the comparison ignores case.
    QTest::newRow("case ignored") << u"lily"_s << 2;
    QTest::newRow("not there") << u"赵六"_s << -1;
    // The full number of a listed contact still finds nothing, because only names are searched.
    QTest::newRow("numbers are not names") << u"13900000003"_s << -1;
}

void TestQuickContactList::findsByName()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    addQuick(3, u"张三"_s, u"13900000003"_s, 1);
    addQuick(4, u"李四"_s, u"13900000004"_s, 1);
    addQuick(5, u"Lily"_s, u"13900000005"_s, 1);
    addQuick(6, u"Li Lei"_s, u"13900000006"_s, 1);
    QuickContactList list(m_db->db());
    QVERIFY(list.load(1));
    // find returns an optional row; value_or(-1) lets the data rows express no match as -1.
    QCOMPARE(list.find(text).value_or(-1), row);
}

QTEST_MAIN(TestQuickContactList)
#include "tst_quickcontactlist.moc"
