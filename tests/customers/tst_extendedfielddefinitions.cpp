/*
 * Exercises ExtendedFieldDefinitions against a CustomerTestDatabase fixture. It covers adding,
 * renaming, clamping and removing extended field definitions stored in cust_ext_object, and how
 * each change reaches the per-kind value tables cust_ext_info, busi_ext_info and faq_ext_info.
 * Each test seeds rows with plain SQL, drives the class, then checks the tables directly through
 * the fixture's count and scalar helpers. A definition's kind is stored in ext_filed_type and
 * decides which value table is touched.
 */
#include "CustomerTestDatabase.h"
#include "customers/ExtendedFieldDefinitions.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// A customer field definition (kind 0) with its value type and row height.
void addCustomerField(const CustomerTestDatabase& f, int extId, const QString& name, int valueType = 0,
                      int rowHeight = 20)
{
    // ifTel and ext_filed_type are fixed at 0, so every field made here is of the customer kind;
    // the four bound values follow the placeholder order.
    f.exec(QStringLiteral("insert into cust_ext_object(Ext_id, ext_name, ifTel, ext_filed_type, VALUE_TYPE, "
                          "colheight) values(?, ?, 0, 0, ?, ?)"),
           {extId, name, valueType, rowHeight});
}

} // namespace

class TestExtendedFieldDefinitions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newFieldGivesEveryRecordAValue_data();
    void newFieldGivesEveryRecordAValue();
    void renameFollowsOnlyCustomerValues();
    void rowHeightIsClamped_data();
    void rowHeightIsClamped();
    void removeTakesOnlyItsKindsValues();
};

// Each row pairs a kind with the table its records' values live in, so one test body covers all
// three kinds.
void TestExtendedFieldDefinitions::newFieldGivesEveryRecordAValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("valueTable");
    QTest::newRow("customer") << int(ExtendedFieldKind::Customer) << "cust_ext_info";
    QTest::newRow("business record") << int(ExtendedFieldKind::BusinessRecord) << "busi_ext_info";
    QTest::newRow("question") << int(ExtendedFieldKind::Question) << "faq_ext_info";
}

void TestExtendedFieldDefinitions::newFieldGivesEveryRecordAValue()
{
    QFETCH(int, kind);
    QFETCH(QString, valueTable);

    CustomerTestDatabase f;
    // Two records of every kind, ids 1 and 2, so the expected value count for the new field is 2.
    for (int id : {1, 2}) {
        f.addCustomer(id, QStringLiteral("客户"));
        f.exec(QStringLiteral("insert into busi_info(busi_id, cust_id) values(?, ?)"), {id, id});
        f.exec(QStringLiteral("insert into faq(faq_id) values(?)"), {id});
    }
    // Existing customer field 4 makes the highest id 4 before the other connection adds 5.
    addCustomerField(f, 4, QStringLiteral("旧"));
    // One record already has a value for the id the new field will get.
    f.exec(QStringLiteral("insert into %1 values(1, 6, 'kept')")
                   .arg(valueTable == QLatin1String("cust_ext_info")
                                ? QStringLiteral("cust_ext_info(cust_id, ext_id, ext_value)")
                                : valueTable));

    ExtendedFieldDefinitions definitions(f.db());
    // Another writer adds a definition after the window has opened.
    QSqlQuery other(f.openSecondConnection());
    QVERIFY(other.exec(QStringLiteral("insert into cust_ext_object(Ext_id, ext_name, ext_filed_type) "
                                      "values(5, '别处', 2)")));
    ExtendedFieldDefinition d;
    // The expected stored name drops the outer spaces but keeps the quote and percent sign
    // unchanged.
    d.name = QStringLiteral(" 客户's 100% ");
    d.kind = ExtendedFieldKind(kind);
    const auto id = definitions.add(d);
    QVERIFY2(id, qPrintable(definitions.lastError()));
    // The expected id is 6, not 5. The id is taken from the table when add runs, so the definition
    // written through the second connection after construction is counted.
    QCOMPARE(*id, 6);
    // Two rows for ext_id 6: record 1 keeps its earlier 'kept' value instead of getting a second
    // row, and record 2 gets a new one.
    QCOMPARE(f.count(QStringLiteral("select count(*) from %1 where ext_id=6").arg(valueTable)), 2);
    QCOMPARE(f.count(QStringLiteral("select count(*) from %1 where ext_id=6 and ext_value='kept'")
                             .arg(valueTable)),
             1);
    // The kind given to add is stored as the definition's ext_filed_type.
    QCOMPARE(f.scalar(QStringLiteral("select ext_filed_type from cust_ext_object where Ext_id=6")).toInt(),
             kind);
    // Only customer values carry a copy of the field name, so only that table is checked for it.
    if (kind == int(ExtendedFieldKind::Customer))
        QCOMPARE(f.scalar(QStringLiteral("select ext_name from cust_ext_info where cust_id=2 and ext_id=6"))
                         .toString(),
                 QStringLiteral("客户's 100%"));
}

// A rename rewrites the name copies held in customer values. Business-record values hold no name
// and must keep their value untouched.
void TestExtendedFieldDefinitions::renameFollowsOnlyCustomerValues()
{
    CustomerTestDatabase f;
    f.addCustomer(1, QStringLiteral("客户"));
    addCustomerField(f, 1, QStringLiteral("旧名"));
    f.exec(QStringLiteral(
            "insert into cust_ext_info(cust_id, ext_id, ext_name, ext_value) values(1, 1, '旧名', 'v')"));
    f.exec(QStringLiteral(
            "insert into cust_ext_object(Ext_id, ext_name, ext_filed_type) values(2, '来往旧', 1)"));
    f.exec(QStringLiteral("insert into busi_ext_info(busi_id, ext_id, ext_value) values(1, 2, 'b')"));

    ExtendedFieldDefinitions definitions(f.db());
    // Only field 1 is of the customer kind, so exactly one definition comes back.
    auto customerFields = definitions.list(ExtendedFieldKind::Customer);
    QCOMPARE(customerFields->size(), 1);
    ExtendedFieldDefinition d = customerFields->first();
    // Outer spaces are expected to be trimmed before the name is stored and copied into the
    // values.
    d.name = QStringLiteral(" 新名 ");
    QVERIFY(definitions.update(d));
    QCOMPARE(f.scalar(QStringLiteral("select ext_name from cust_ext_info where ext_id=1")).toString(),
             QStringLiteral("新名"));

    ExtendedFieldDefinition b = definitions.list(ExtendedFieldKind::BusinessRecord)->first();
    b.name = QStringLiteral("来往新");
    QVERIFY(definitions.update(b));
    // The business value row is unchanged, while the definition itself carries the new name.
    QCOMPARE(f.scalar(QStringLiteral("select ext_value from busi_ext_info where ext_id=2")).toString(),
             QStringLiteral("b"));
    QCOMPARE(f.scalar(QStringLiteral("select ext_name from cust_ext_object where Ext_id=2")).toString(),
             QStringLiteral("来往新"));
}

// Heights below 20, including 0 for an unset height, are raised to 20, and heights above 500 are
// lowered to 500. Values in between, such as 120, are kept.
void TestExtendedFieldDefinitions::rowHeightIsClamped_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    QTest::newRow("empty") << 0 << 20;
    QTest::newRow("5") << 5 << 20;
    QTest::newRow("20") << 20 << 20;
    QTest::newRow("120") << 120 << 120;
    QTest::newRow("900") << 900 << 500;
}

// Checks that add and update apply the same clamp to the stored colheight.
void TestExtendedFieldDefinitions::rowHeightIsClamped()
{
    QFETCH(int, given);
    QFETCH(int, stored);
    CustomerTestDatabase f;
    ExtendedFieldDefinitions definitions(f.db());
    ExtendedFieldDefinition d;
    d.name = QStringLiteral("高");
    d.rowHeight = given;
    const auto id = definitions.add(d);
    QVERIFY(id);
    QCOMPARE(f.scalar(QStringLiteral("select colheight from cust_ext_object")).toInt(), stored);
    d.extId = *id;
    // update gets the same unclamped height as add did, so both paths are checked with the raw
    // value.
    d.rowHeight = given;
    QVERIFY(definitions.update(d));
    QCOMPARE(f.scalar(QStringLiteral("select colheight from cust_ext_object")).toInt(), stored);
}

// Removing a customer-kind field deletes its definition and its customer values only; a business
// value with the same ext_id stays.
void TestExtendedFieldDefinitions::removeTakesOnlyItsKindsValues()
{
    CustomerTestDatabase f;
    addCustomerField(f, 3, QStringLiteral("字段"));
    f.exec(QStringLiteral("insert into cust_ext_info(cust_id, ext_id, ext_value) values(1, 3, 'c')"));
    f.exec(QStringLiteral("insert into busi_ext_info(busi_id, ext_id, ext_value) values(1, 3, 'b')"));
    ExtendedFieldDefinitions definitions(f.db());
    QVERIFY(definitions.remove(3, ExtendedFieldKind::Customer));
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_ext_object")), 0);
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_ext_info")), 0);
    QCOMPARE(f.count(QStringLiteral("select count(*) from busi_ext_info")), 1);
}

QTEST_GUILESS_MAIN(TestExtendedFieldDefinitions)
#include "tst_extendedfielddefinitions.moc"
