/*
 * Tests Database::open and its damage handling on real SQLite files in a temporary directory.
 * Fixtures build and read files through their own short-lived connections, never through the
 * connection under test. Once SQLite reports damage, DatabaseDamage records the file and tells a
 * listener, and Transaction, plain statements and later opens of that file then fail. A full disk
 * is reported with a different message and leaves the file usable. Clock pins the time so the
 * registered date functions can be checked.
 */
#include "DamagedFile.h"
#include "db/Database.h"
#include "db/DatabaseDamage.h"
#include "db/Transaction.h"
#include "util/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestDatabase : public QObject
{
    Q_OBJECT

private:
    // One directory serves all test functions; each uses its own file name, so earlier files do
    // not affect later ones.
    QTemporaryDir m_dir;

    // A sound file with a table t of several pages and a table u of one row.
    bool makeTwoTables(const QString& path)
    {
        const QString connection = QStringLiteral("fixture");
        bool ok = false;
        {
            // The scoped block destroys the QSqlDatabase handle before removeDatabase, so no
            // handle to the connection is still alive when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            ok = db.open();
            QSqlQuery q(db);
            ok = ok && q.exec(QStringLiteral("create table t(x text)"))
                 && q.exec(QStringLiteral("create table u(x text)"))
                 && q.exec(QStringLiteral("insert into u(x) values('before')"))
                 && q.prepare(QStringLiteral("insert into t(x) values(?)"));
            // 100 rows of 500 characters make t span several pages, while u keeps its single row.
            for (int i = 0; ok && i < 100; ++i) {
                q.addBindValue(QString(500, QLatin1Char('a' + i % 26)));
                ok = q.exec();
            }
            // finish releases the prepared statement before the connection closes.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }

    // Reads the first column of every row of sql through a separate connection; a failed open or
    // query gives an empty list.
    static QStringList column(const QString& path, const QString& sql)
    {
        QStringList values;
        const QString connection = QStringLiteral("reader");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next())
                values << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(connection);
        return values;
    }

private Q_SLOTS:
    void jetFunctions()
    {
        QString error;
        QSqlDatabase db =
                Database::open(m_dir.filePath(QStringLiteral("f.db")), QStringLiteral("jet"), true, &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        // A fixed clock makes now() and date() predictable; reset afterwards restores the real
        // time for later tests.
        Clock::setFixed(QDateTime(QDate(2024, 3, 9), QTime(8, 5, 1)));
        QSqlQuery q(db);
        // Jet-style functions are checked here. cdate and date give midnight timestamps, and year,
        // month and day accept dashes, slashes and unpadded parts. len counts characters, so
        // '中文ab' gives 4.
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
        // 4096 bytes of 'x' have no SQLite header, so open must fail even with creation allowed
        // and leave every byte as it was.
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

    // Once SQLite reports damage, nothing more is written into the file: not the rest
    // of the transaction that met it, not a later transaction, not a single statement
    // outside any transaction, not through another connection. Callers that use
    // Transaction and those that write plain SQL are held alike.
    void damageFoundDuringWorkStopsWriting_data()
    {
        QTest::addColumn<bool>("throughTransaction");
        QTest::newRow("Transaction") << true;
        QTest::newRow("plain begin and commit") << false;
    }
    void damageFoundDuringWorkStopsWriting()
    {
        QFETCH(bool, throughTransaction);
        // Each data row gets its own file, damaged-1.db or damaged-0.db, because a run leaves its
        // file damaged.
        const QString path = m_dir.filePath(QStringLiteral("damaged-%1.db").arg(int(throughTransaction)));
        QVERIFY(makeTwoTables(path));
        QVERIFY(damageTable(path, QStringLiteral("t")));
        QStringList heard;
        DatabaseDamage::setListener([&](const QString& file) { heard << file; });

        QString error;
        // false means open without creating. The intact schema page lets the damaged file open;
        // the damage shows only when t is read.
        QSqlDatabase db = Database::open(path, QStringLiteral("damaged"), false, &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        if (throughTransaction) {
            Transaction transaction(db);
            QVERIFY(transaction.isActive());
            QSqlQuery q(db);
            // This insert succeeds before the damage is met; the final read of u shows it never
            // reaches the file.
            QVERIFY(q.exec(QStringLiteral("insert into u(x) values('during')")));
            QVERIFY(!q.exec(QStringLiteral("select max(length(x)) from t")));
            QVERIFY(!transaction.commit());
            QCOMPARE(transaction.error(), DatabaseDamage::message());
        } else {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("begin")));
            QVERIFY(q.exec(QStringLiteral("insert into u(x) values('during')")));
            QVERIFY(!q.exec(QStringLiteral("select max(length(x)) from t")));
            QVERIFY(!q.exec(QStringLiteral("commit")));
            // For a damaged file the description points to a backup.
            QVERIFY(Database::describe(db, q.lastError()).contains(QStringLiteral("备份")));
            q.exec(QStringLiteral("rollback"));
        }
        // The listener hears the absolute path once.
        QCOMPARE(heard, QStringList{QFileInfo(path).absoluteFilePath()});

        Transaction later(db);
        QVERIFY(!later.isActive());
        QVERIFY(later.error().contains(QStringLiteral("备份")));
        QSqlQuery single(db);
        QVERIFY(!single.exec(QStringLiteral("insert into u(x) values('after')")));
        // Damage is remembered per file, so a new connection under another name is refused with
        // the same message.
        QVERIFY(!Database::open(path, QStringLiteral("another"), false, &error).isOpen());
        QCOMPARE(error, DatabaseDamage::message());
        db.close();
        DatabaseDamage::setListener({});

        // Only the original row remains: neither 'during' nor 'after' was written, and heard shows
        // no second report.
        QCOMPARE(column(path, QStringLiteral("select x from u")), QStringList{QStringLiteral("before")});
        QCOMPARE(heard.size(), 1);
    }

    // A full disk stops a write with its own message and leaves the file in use: it
    // is not damaged, and nobody should be told to restore it.
    void fullDiskIsNotDamage()
    {
        const QString path = m_dir.filePath(QStringLiteral("full.db"));
        QString error;
        QSqlDatabase db = Database::open(path, QStringLiteral("full"), true, &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QSqlQuery q(db);
        // The page count after the create caps the file at its present size, so the
        // 100000-character insert cannot fit.
        QVERIFY(q.exec(QStringLiteral("create table u(x text)")));
        QVERIFY(q.exec(QStringLiteral("pragma page_count")) && q.next());
        const int pages = q.value(0).toInt();
        QVERIFY(q.exec(QStringLiteral("pragma max_page_count=%1").arg(pages)));
        {
            Transaction transaction(db);
            QVERIFY(transaction.isActive());
            QVERIFY(q.prepare(QStringLiteral("insert into u(x) values(?)")));
            q.addBindValue(QString(100000, QLatin1Char('x')));
            QVERIFY(!q.exec());
            // The message names a full disk and does not call the file damaged.
            const QString message = Database::describe(db, q.lastError());
            QVERIFY2(message.contains(QStringLiteral("磁盘已满")), qPrintable(message));
            QVERIFY2(!message.contains(QStringLiteral("损坏")), qPrintable(message));
        }
        // The scope above has ended the transaction, and the file is not marked damaged.
        QVERIFY(!DatabaseDamage::isDamaged(db));
        // Raising the cap lets a new transaction start and commit on the same connection.
        QVERIFY(q.exec(QStringLiteral("pragma max_page_count=100000")));
        Transaction transaction(db);
        QVERIFY2(transaction.isActive(), qPrintable(transaction.error()));
        QVERIFY(q.exec(QStringLiteral("insert into u(x) values('fits again')")));
        QVERIFY(transaction.commit());
    }

    void missingFileNotCreatedUnlessAsked()
    {
        const QString path = m_dir.filePath(QStringLiteral("missing.db"));
        QString error;
        // With create set to false, opening a missing file fails and leaves no file behind.
        QVERIFY(!Database::open(path, QStringLiteral("missing"), false, &error).isOpen());
        QVERIFY(!QFile::exists(path));
        QVERIFY(Database::open(path, QStringLiteral("missing"), true, &error).isOpen());
        // A newly created file must grant no read or write permission to group or others.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
