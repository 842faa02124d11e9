/*
 * Tests MainUpgrade::run on a freshly opened program database. The run writes the 33-row customer
 * field catalogue into sys_params under param_type_id -1 and creates vis_cust when it is missing.
 * Its optional out flag reports whether the work was done, so a second call on an upgraded file
 * does nothing. A failure part-way must leave no catalogue rows, and the next run after the cause
 * is removed repeats the whole upgrade.
 */
#include "TestHome.h"
#include "db/CustomerFields.h"
#include "db/MainUpgrade.h"
#include "db/ProgramDatabase.h"
#include "db/Schema.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMainUpgrade : public QObject
{
    Q_OBJECT

private:
    // Opens the program database under home. On failure it logs the error and returns a closed
    // handle for the caller to check.
    QSqlDatabase openFresh(TestHome& home)
    {
        QString error;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("main"), &error);
        if (!db.isOpen())
            qWarning() << error;
        return db;
    }

    // -1 marks a failed query or an empty result, distinct from a real count of 0.
    static int count(const QSqlDatabase& db, const QString& sql)
    {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private Q_SLOTS:
    void writesThe33RowsOnceInOrder()
    {
        TestHome home;
        QSqlDatabase db = openFresh(home);
        QVERIFY(db.isOpen());
        QString error;
        bool ran = false;
        QVERIFY2(MainUpgrade::run(db, &error, &ran), qPrintable(error));
        QVERIFY(ran);

        QSqlQuery q(db);
        QVERIFY(q.exec(
                QStringLiteral("select param_name,param_value,remark,presave1,presave2,presave3,presave4 "
                               "from sys_params where param_type_id=-1 order by param_id")));
        // Expected rows in param_id order, each with its column name, label and display width.
        const struct
        {
            const char* column;
            const char* label;
            int width;
        } expected[] = {
                {"cust_name", "客户名称", 100},
                {"sex", "性别", 10},
                {"birthday", "生日", 18},
                {"card_id", "身份证编号", 20},
                {"nationality", "民族", 20},
                {"native_place", "籍贯", 20},
                {"addr", "家庭地址", 60},
                {"postcode", "邮编", 6},
                {"email1", "电子邮箱一", 30},
                {"Email2", "电子邮箱二", 30},
                {"company", "公司名称", 60},
                {"dept", "部门", 30},
                {"company_addr", "公司地址", 60},
                {"position", "职位", 60},
                {"cust_jifen", "客户积分", 10},
                {"group_id", "客户分组", 10},
                {"http_addr", "网址", 60},
                {"QQ_ID", "QQ", 20},
                {"MSN_ID", "MSN", 30},
                {"comp_post_code", "公司邮编", 6},
                {"emp_id", "负责员工", 10},
                {"grade_id", "客户级别", 10},
                {"remark", "备注一", 10},
                {"remark2", "备注二", 10},
                {"remark3", "备注三", 10},
                {"presave1", "预留栏目一", 100},
                {"presave2", "预留栏目二", 100},
                {"presave3", "预留栏目三", 100},
                {"presave4", "预留栏目四", 100},
                {"presave5", "预留栏目五", 100},
                {"presave6", "预留栏目六", 100},
                {"presave7", "预留栏目七", 100},
                {"presave8", "预留栏目八", 100},
        };
        // Each row stores the label twice, remark and presave1 as 1, the column in presave2, its
        // position 0 to 32 in presave3 and the width in presave4.
        int position = 0;
        for (const auto& e : expected) {
            QVERIFY2(q.next(), e.column);
            QCOMPARE(q.value(0).toString(), QString::fromUtf8(e.label));
            QCOMPARE(q.value(1).toString(), QString::fromUtf8(e.label));
            QCOMPARE(q.value(2).toString(), QStringLiteral("1"));
            QCOMPARE(q.value(3).toString(), QStringLiteral("1"));
            QCOMPARE(q.value(4).toString(), QString::fromLatin1(e.column));
            QCOMPARE(q.value(5).toString(), QString::number(position++));
            QCOMPARE(q.value(6).toString(), QString::number(e.width));
        }
        QVERIFY(!q.next());

        // On an upgraded file run succeeds with ran false and writes no second set of rows.
        QVERIFY2(MainUpgrade::run(db, &error, &ran), qPrintable(error));
        QVERIFY(!ran);
        QCOMPARE(count(db, QStringLiteral("select count(*) from sys_params where param_type_id=-1")), 33);
    }

    void createsVisitTableOnOlderFile()
    {
        TestHome home;
        QSqlDatabase db = openFresh(home);
        QSqlQuery q(db);
        // Dropping vis_cust leaves a file without the visit table, as an older one would be.
        QVERIFY(q.exec(QStringLiteral("drop table vis_cust")));
        QString error;
        QVERIFY2(MainUpgrade::run(db, &error), qPrintable(error));
        QVERIFY(Schema::tableExists(db, QStringLiteral("vis_cust")));
        QVERIFY(q.exec(QStringLiteral(
                "insert into vis_cust(v_date,cust_ID,v_desc) values('2024-01-02 00:00:00',1,'x')")));
        // v_id is filled in by the table, so the first inserted row gets 1.
        QCOMPARE(count(db, QStringLiteral("select v_id from vis_cust")), 1);
    }

    void failedUpgradeLeavesNoMarkerAndRunsAgain_data()
    {
        QTest::addColumn<QStringList>("breakIt");
        QTest::addColumn<QString>("repairIt");
        // A view named vis_cust keeps the table from being created.
        QTest::newRow("visit table cannot be created")
                << QStringList{u"drop table vis_cust"_s, u"create view vis_cust as select 1 as v_id"_s}
                << "drop view vis_cust";
        // The trigger refuses the remark3 row at position 22, after earlier catalogue rows were
        // already inserted.
        QTest::newRow("a catalogue row is refused half-way")
                << QStringList{"create trigger refuse before insert on sys_params when "
                               "new.presave2='remark3' "
                               u"begin select raise(abort,'refused'); end"_s}
                << u"drop trigger refuse"_s;
    }
    void failedUpgradeLeavesNoMarkerAndRunsAgain()
    {
        QFETCH(QStringList, breakIt);
        QFETCH(QString, repairIt);
        TestHome home;
        QSqlDatabase db = openFresh(home);
        QSqlQuery q(db);
        for (const QString& sql : std::as_const(breakIt))
            QVERIFY(q.exec(sql));

        QString error;
        QVERIFY(!MainUpgrade::run(db, &error));
        QVERIFY(!error.isEmpty());
        // No catalogue rows remain after either failure, so rows inserted before the failure were
        // not kept.
        QCOMPARE(count(db, QStringLiteral("select count(*) from sys_params where param_type_id=-1")), 0);

        QVERIFY(q.exec(repairIt));
        bool ran = false;
        // After the repair the whole upgrade runs again: ran is true, and all 33 rows and vis_cust
        // exist.
        QVERIFY2(MainUpgrade::run(db, &error, &ran), qPrintable(error));
        QVERIFY(ran);
        QCOMPARE(count(db, QStringLiteral("select count(*) from sys_params where param_type_id=-1")), 33);
        QVERIFY(Schema::tableExists(db, QStringLiteral("vis_cust")));
    }
};

QTEST_GUILESS_MAIN(TestMainUpgrade)
#include "tst_mainupgrade.moc"
