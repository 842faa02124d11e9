/*
 * Checks CustomerFields, which reads and rewrites the customer field catalogue that MainUpgrade
 * writes into sys_params. read orders fields by their position compared as text, and replaceAll
 * swaps the whole catalogue for a new list.
 */
#include "TestHome.h"
#include "db/CustomerFields.h"
#include "db/MainUpgrade.h"
#include "db/ProgramDatabase.h"

#include <QSqlQuery>
#include <QTest>

class TestCustomerFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsInTextOrderOfPosition()
    {
        TestHome home;
        QString error;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("fields"), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QVERIFY2(MainUpgrade::run(db, &error), qPrintable(error));

        QStringList positions;
        const QList<CustomerField> fields = CustomerFields::read(db, &error);
        for (const CustomerField& f : fields)
            positions << f.position;
        // Text order puts 10 to 19 between 1 and 2, so the third field read is the one at position
        // 10.
        const QStringList expected =
                QStringLiteral("0 1 10 11 12 13 14 15 16 17 18 19 2 20 21 22 23 24 25 26 "
                               "27 28 29 3 30 31 32 4 5 6 7 8 9")
                        .split(QLatin1Char(' '));
        QCOMPARE(positions, expected);
        QCOMPARE(fields.at(2).column, QStringLiteral("company"));
        QCOMPARE(fields.at(2).width, 60);
        QVERIFY(fields.at(2).showInLists && fields.at(2).showOnPopup);
    }

    void replaceAllKeepsOldRowsWhenAnInsertFails()
    {
        TestHome home;
        QString error;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("replace"), &error);
        QVERIFY2(MainUpgrade::run(db, &error), qPrintable(error));

        // The first two default fields, cust_name and sex, with the second relabelled;
        // initialLabel still reads the original label.
        QList<CustomerField> changed = CustomerFields::defaults().mid(0, 2);
        changed[1].label = QStringLiteral("称呼");
        changed[1].showOnPopup = false;
        QVERIFY2(CustomerFields::replaceAll(db, changed, &error), qPrintable(error));
        QList<CustomerField> read = CustomerFields::read(db);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(1).label, QStringLiteral("称呼"));
        QCOMPARE(read.at(1).initialLabel, QStringLiteral("性别"));
        QVERIFY(!read.at(1).showOnPopup);

        QSqlQuery q(db);
        // The trigger refuses the row whose column is sex, which comes second in the defaults, so
        // the replacement fails part-way.
        QVERIFY(q.exec(
                QStringLiteral("create trigger refuse before insert on sys_params when new.presave2='sex' "
                               "begin select raise(abort,'refused'); end")));
        QVERIFY(!CustomerFields::replaceAll(db, CustomerFields::defaults(), &error));
        // The two rows written before are still there, so a failed replaceAll leaves the previous
        // catalogue in place.
        QCOMPARE(CustomerFields::read(db).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCustomerFields)
#include "tst_customerfields.moc"
