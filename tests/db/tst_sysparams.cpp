/*
 * Checks SysParams reading and writing one typed parameter: a default plus a found flag for
 * missing rows, row creation on first write, and in-place updates that store text as given.
 */
#include "TestHome.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"

#include <QSqlQuery>
#include <QTest>

class TestSysParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAndWritesOneTypedValue()
    {
        TestHome home;
        QString error;
        QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("params"), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));

        // Preset to true so the check proves a missing row clears it.
        bool found = true;
        QCOMPARE(SysParams::value(db, SysParams::SendingMethod, QStringLiteral("0"), &found),
                 QStringLiteral("0"));
        QVERIFY(!found);
        // A missing row is created, so a setting written before its upgrade is not lost.
        QVERIFY2(SysParams::setValue(db, SysParams::SendingMethod, QStringLiteral("1"), &error),
                 qPrintable(error));
        QCOMPARE(SysParams::value(db, SysParams::SendingMethod, QStringLiteral("0"), &found),
                 QStringLiteral("1"));
        QVERIFY(found);

        // Switches are updated in place, never doubled.
        QVERIFY(SysParams::setValue(db, SysParams::HolidayReminder,
                                    QStringLiteral("0'; drop table Users; --")));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select count(*) from sys_params where param_type_id=16")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(SysParams::value(db, SysParams::HolidayReminder),
                 QStringLiteral("0'; drop table Users; --"));
        QVERIFY(q.exec(QStringLiteral("select count(*) from Users")));
    }
};

QTEST_GUILESS_MAIN(TestSysParams)
#include "tst_sysparams.moc"
