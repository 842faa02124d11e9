#include "db/Database.h"
#include "util/Clock.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void rewritesTop_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("top") << QStringLiteral("select top 10 * from t where a=1 order by b")
                             << QStringLiteral("select * from t where a=1 order by b limit 10");
        QTest::newRow("upper case") << QStringLiteral("SELECT TOP 5 x FROM t;")
                                    << QStringLiteral("SELECT x FROM t limit 5");
        QTest::newRow("other") << QStringLiteral("select * from t") << QStringLiteral("select * from t");
    }
    void rewritesTop()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Database::rewriteJet(in), out);
    }

    void jetFunctions()
    {
        QString error;
        QSqlDatabase db =
                Database::open(m_dir.filePath(QStringLiteral("f.db")), QStringLiteral("jet"), true, &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        Clock::setFixed(QDateTime(QDate(2024, 3, 9), QTime(8, 5, 1)));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select cdate('2024-3-9'), now(), date(), year('2024-03-09 01:02:03'), "
                                      "month('2024-03-09'), day('2024/3/9 1:2:3'), len('中文ab')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2024-03-09 00:00:00"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-03-09 08:05:01"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2024-03-09 00:00:00"));
        QCOMPARE(q.value(3).toInt(), 2024);
        QCOMPARE(q.value(4).toInt(), 3);
        QCOMPARE(q.value(5).toInt(), 9);
        QCOMPARE(q.value(6).toInt(), 4);
        Clock::reset();
    }

    void refusesNonDatabaseWithoutTouchingIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("garbage.db"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray garbage(4096, 'x');
        f.write(garbage);
        f.close();
        QString error;
        QSqlDatabase db = Database::open(path, QStringLiteral("garbage"), true, &error);
        QVERIFY(!db.isOpen());
        QVERIFY(!error.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage);
    }

    void missingFileNotCreatedUnlessAsked()
    {
        const QString path = m_dir.filePath(QStringLiteral("missing.db"));
        QString error;
        QVERIFY(!Database::open(path, QStringLiteral("missing"), false, &error).isOpen());
        QVERIFY(!QFile::exists(path));
        QVERIFY(Database::open(path, QStringLiteral("missing"), true, &error).isOpen());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
