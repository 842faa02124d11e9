#include "TestHome.h"
#include "app/AppDataModule.h"
#include "core/AppConfig.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

class TestAppDataModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesTheDatabase();
    void settingsAreLoaded();
    void unusableDatabaseFile_data();
    void unusableDatabaseFile();

private:
    static QByteArray contents(const QString& path);
};

QByteArray TestAppDataModule::contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestAppDataModule::firstStartCreatesTheDatabase()
{
    TestHome home;
    AppConfig config;
    AppDataModule dm(config);
    QVERIFY2(dm.open(), qPrintable(dm.connectionError()));
    QVERIFY(dm.createdDatabase());
    QVERIFY(dm.connData().isOpen());
    QSqlQuery query(dm.connData());
    QVERIFY(query.exec(QStringLiteral("select count(*) from Users where User_ID=0")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(config.applicationDirectory(), home.path() + u'/');
    QCOMPARE(config.fileVersion(), QStringLiteral(VELMORA_VERSION));
}

void TestAppDataModule::settingsAreLoaded()
{
    TestHome home;
    home.writeFile(QStringLiteral("conf.ini"),
                   QStringLiteral("[productInfo]\r\nproductName=%1\r\n[other]\r\nSkinIndex=1\r\n")
                           .arg(scrambleText(QStringLiteral("客户通"), ScrambleKeys::product()))
                           .toUtf8());
    AppConfig config;
    AppDataModule dm(config);
    QVERIFY(dm.open());
    QCOMPARE(config.productName(), QStringLiteral("客户通"));
    QCOMPARE(config.skinIndex(), 1);
}

void TestAppDataModule::unusableDatabaseFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text file") << QByteArray("this is not a database\n");
    QTest::newRow("cut-off database header") << QByteArray("SQLite format 3\0\x10\0", 19);
}

void TestAppDataModule::unusableDatabaseFile()
{
    QFETCH(QByteArray, content);
    TestHome home;
    home.writeFile(QStringLiteral("data/calllog2.db"), content);
    home.writeFile(QStringLiteral("conf.ini"), "[other]\r\nSkinIndex=1\r\n");
    AppConfig config;
    AppDataModule dm(config);
    QVERIFY(!dm.open());
    QVERIFY(!dm.connData().isOpen());
    QVERIFY2(dm.connectionError().contains(QStringLiteral("calllog2.db")), qPrintable(dm.connectionError()));
    // The settings still load, and the file is left exactly as it was.
    QCOMPARE(config.skinIndex(), 1);
    QCOMPARE(contents(home.filePath(QStringLiteral("data/calllog2.db"))), content);
}

QTEST_GUILESS_MAIN(TestAppDataModule)
#include "tst_appdatamodule.moc"
