/*
 * Checks that CustomerReport::html renders a customer's sections in a fixed order with the name
 * HTML-escaped, and that an unknown id yields an empty page plus an error message.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerReport.h"

#include <QTest>

class TestCustomerReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsEverySectionInOrder();
    void unknownCustomer();
};

void TestCustomerReport::holdsEverySectionInOrder()
{
    CustomerTestDatabase f;
    f.addGroup(5, QStringLiteral("朋友"), -1);
    // The markup in the name must come out escaped, and sex 1 is expected to print as 女士.
    f.addCustomer(1, QStringLiteral("<b>A&B</b>"), 5);
    f.exec(QStringLiteral("update cust_info set sex=1 where cust_id=1"));
    f.exec(QStringLiteral(
            "insert into cust_ext_info(cust_id, ext_id, ext_name, ext_value) values(1, 1, '爱好', '读书')"));
    f.exec(QStringLiteral("insert into cust_phone(Tel, type, cust_id) values('13800000000', 1, 1)"));
    f.exec(QStringLiteral("insert into busi_info(busi_id, cust_id, busi_desc) values(1, 1, '上门拜访')"));
    QString error;
    const QString html = CustomerReport::html(f.db(), 1, &error);
    QVERIFY2(!html.isEmpty(), qPrintable(error));
    qsizetype at = 0;
    for (const char* part :
         {"客户详细资料", "客户基本资料", "&lt;b&gt;A&amp;B&lt;/b&gt;", "女士", "朋友", "扩展信息", "读书",
          "客户电话列表", "13800000000", "－移动电话", "来往记录", "上门拜访"}) {
        // Each part is searched from where the previous one was found, so a section out of order
        // fails even if it is present.
        const qsizetype found = html.indexOf(QString::fromUtf8(part), at);
        QVERIFY2(found >= 0, part);
        at = found;
    }
}

void TestCustomerReport::unknownCustomer()
{
    CustomerTestDatabase f;
    QString error;
    // No customer 77 exists in the empty fixture.
    QVERIFY(CustomerReport::html(f.db(), 77, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestCustomerReport)
#include "tst_customerreport.moc"
