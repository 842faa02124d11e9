/*
 * Tests CustomerCatalogueModel against a database filled with the default field catalogue. They
 * check that label edits stay in the model until save, that a tick is written to sys_params at
 * once, and that restoring defaults rebuilds every catalogue row. Each test builds its own
 * CustomerTestDatabase, fills the catalogue, then builds the model on the same connection. Stored
 * values are read back from the sys_params rows with param_type_id -1, keyed by the column name in
 * presave2.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerCatalogueModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestCustomerCatalogueModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelWaitsForSave();
    void tickIsWrittenAtOnce();
    void restoreDefaults();
};

namespace {

// Replaces whatever catalogue rows exist with the full default field set.
void fillCatalogue(const CustomerTestDatabase& f)
{
    QVERIFY(CustomerFields::replaceAll(f.db(), CustomerFields::defaults()));
}

// Returns the stored label, param_value, of the catalogue row whose presave2 is the given column.
QString storedLabel(const CustomerTestDatabase& f, const QString& column)
{
    return f.scalar(QStringLiteral(
                            "select param_value from sys_params where param_type_id=-1 and presave2=?"),
                    {column})
            .toString();
}

} // namespace

void TestCustomerCatalogueModel::labelWaitsForSave()
{
    CustomerTestDatabase f;
    fillCatalogue(f);
    CustomerCatalogueModel model(f.db());
    QAbstractItemModelTester tester(&model);
    QVERIFY(model.reload());
    // The default set gives 33 rows.
    QCOMPARE(model.rowCount(), 33);
    QCOMPARE(model.fields().at(2).column, QStringLiteral("company")); // "10" sorts before "2"

    const QModelIndex name = model.index(0, CustomerCatalogueModel::LabelColumn);
    QVERIFY(model.setData(name, QStringLiteral("姓名")));
    // The edit is only held in the model, so the database still has the old label until save.
    QCOMPARE(storedLabel(f, QStringLiteral("cust_name")), QStringLiteral("客户名称"));
    // cancel drops the pending edit, so the model shows the stored label again.
    model.cancel();
    QCOMPARE(model.data(name).toString(), QStringLiteral("客户名称"));

    QVERIFY(model.setData(name, QStringLiteral("姓名")));
    QVERIFY(model.save());
    QCOMPARE(storedLabel(f, QStringLiteral("cust_name")), QStringLiteral("姓名"));
}

void TestCustomerCatalogueModel::tickIsWrittenAtOnce()
{
    CustomerTestDatabase f;
    fillCatalogue(f);
    CustomerCatalogueModel model(f.db());
    model.reload();
    // The spy is attached before setData so that the emission caused by the tick is counted.
    QSignalSpy written(&model, &CustomerCatalogueModel::catalogueWritten);
    // Row 1 is expected to be the 'sex' column, which the query below reads; an unchecked tick is
    // stored in remark as '0' without any save call.
    QVERIFY(model.setData(model.index(1, CustomerCatalogueModel::ShowColumn), Qt::Unchecked,
                          Qt::CheckStateRole));
    QCOMPARE(written.count(), 1);
    QCOMPARE(f.scalar(QStringLiteral(
                              "select remark from sys_params where param_type_id=-1 and presave2='sex'"))
                     .toString(),
             QStringLiteral("0"));
}

void TestCustomerCatalogueModel::restoreDefaults()
{
    CustomerTestDatabase f;
    fillCatalogue(f);
    // Every label and tick is spoiled and one row is removed, so restoreDefaults has to both
    // rewrite existing rows and recreate the missing one.
    f.exec(QStringLiteral("update sys_params set param_value='X', remark='0' where param_type_id=-1"));
    f.exec(QStringLiteral("delete from sys_params where param_type_id=-1 and presave2='sex'"));
    CustomerCatalogueModel model(f.db());
    QVERIFY(model.restoreDefaults());
    QCOMPARE(model.rowCount(), 33);
    // After the restore, no row may have a label other than its param_name or a tick other than
    // '1'.
    QCOMPARE(f.count(QStringLiteral("select count(*) from sys_params where param_type_id=-1 and "
                                    "(param_value<>param_name or remark<>'1')")),
             0);
    QCOMPARE(storedLabel(f, QStringLiteral("sex")), QStringLiteral("性别"));
}

QTEST_GUILESS_MAIN(TestCustomerCatalogueModel)
#include "tst_customercataloguemodel.moc"
