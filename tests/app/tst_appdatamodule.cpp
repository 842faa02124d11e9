/*
 * Tests how AppDataModule opens the database and the settings in a fresh TestHome. A first start
 * creates the database with user 0, and conf.ini values reach AppConfig, with the product name
 * stored scrambled. A file that is not a usable database makes open() fail without changing a byte
 * of it and without stopping the settings from loading. Damage marked from another thread is
 * announced once to the module's own thread.
 */
#include "TestHome.h"
#include "app/AppDataModule.h"
#include "core/AppConfig.h"
#include "db/DatabaseDamage.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

class TestAppDataModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesTheDatabase();
    void settingsAreLoaded();
    void unusableDatabaseFile_data();
    void unusableDatabaseFile();
    void damageFoundOnAnotherThreadIsAnnounced();

private:
    static QByteArray contents(const QString& path);
};

QByteArray TestAppDataModule::contents(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file yields an empty array; every data row has content, so an empty
    // result cannot pass for an untouched file.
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
    // The application directory is the home path with a trailing slash.
    QCOMPARE(config.applicationDirectory(), home.path() + u'/');
    QCOMPARE(config.fileVersion(), QStringLiteral(VELMORA_VERSION));
}

void TestAppDataModule::settingsAreLoaded()
{
    TestHome home;
    // The product name is written scrambled with the product key, so the plain comparison below
    // proves that open() unscrambles it.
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
    // The explicit length 19 keeps the embedded zero bytes and the literal's own terminator, where
    // the plain char* constructor would stop at the first zero; the bytes begin like an SQLite
    // header but end long before a whole one.
    QTest::newRow("cut-off database header") << QByteArray("SQLite format 3\0\x10\0", 19);
}

// The send thread meets the damage; the windows' thread is told, once, and the
// connection of the windows refuses to write from then on.
void TestAppDataModule::damageFoundOnAnotherThreadIsAnnounced()
{
    TestHome home;
    AppConfig config;
    AppDataModule dm(config);
    QVERIFY2(dm.open(), qPrintable(dm.connectionError()));
    QSignalSpy damaged(&dm, &AppDataModule::databaseDamaged);
    const QString path = dm.connData().databaseName();
    std::unique_ptr<QThread> sender(QThread::create([path] {
        DatabaseDamage::markDamaged(path);
        DatabaseDamage::markDamaged(path);
    }));
    sender->start();
    QVERIFY(sender->wait());
    // QTRY_COMPARE keeps processing events while it waits, so a signal that has to reach this
    // thread can arrive; the second mark must not add another one.
    QTRY_COMPARE(damaged.size(), 1);
    QVERIFY(damaged.at(0).at(0).toString().contains(QStringLiteral("备份")));
    QSqlQuery query(dm.connData());
    QVERIFY(!query.exec(QStringLiteral("insert into cust_info(cust_id,cust_name) values(1,'lost')")));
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
