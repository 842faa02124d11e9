/*
 * Tests CustomerFiles, which attaches copies of files to a customer as cust_files rows stored in a
 * CustomerFileFolder, lists them and removes them. New file ids continue after the highest file_id
 * in the table when add runs, including rows written by another connection. Two copies of one
 * source therefore get distinct ids and file names. A failed copy stops the rest of the batch and
 * leaves a message in lastError(). Removal deletes the table row even when the stored path lies
 * outside the folder, but in that case the file on disk is kept.
 */
#include "CustomerTestDatabase.h"
#include "customers/CustomerFiles.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

class TestCustomerFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameFileTwiceGivesTwoCopies();
    void failedCopyEndsTheLoop();
    void removeDeletesOnlyCopiesInsideTheFolder();
};

void TestCustomerFiles::sameFileTwiceGivesTwoCopies()
{
    CustomerTestDatabase f;
    f.addCustomer(1, QStringLiteral("客户"));
    // Row 11 belongs to customer 9, so file ids are numbered across all customers, not per
    // customer.
    f.exec(QStringLiteral(
            "insert into cust_files(file_id, cust_id, file_desc, file_path) values(11, 9, 'x', 'y')"));
    // The quote and the percent sign must survive both the SQL insert and the stored file name.
    f.home().writeFile(QStringLiteral("in/o'ffer 100%.doc"), "offer");
    const QString source = f.home().filePath(QStringLiteral("in/o'ffer 100%.doc"));

    CustomerFiles files(f.db(), CustomerFileFolder(f.filesFolder()));
    // Another writer (a second window, velmora-cli) attaches a file meanwhile.
    QSqlQuery other(f.openSecondConnection());
    QVERIFY(other.exec(QStringLiteral("insert into cust_files(file_id, cust_id, file_desc, file_path) "
                                      "values(12, 9, 'x', 'z')")));
    const QList<CustomerFile> added = files.add(1, {source, source});
    QCOMPARE(added.size(), 2);
    QCOMPARE(added[0].fileId, 13);
    QCOMPARE(added[1].fileId, 14);
    // The stored name is cust, then the new file id, then the source name, so the copy with id 14
    // cannot collide with this one.
    QCOMPARE(added[0].path, f.filesFolder() + QStringLiteral("/cust13o'ffer 100%.doc"));
    QVERIFY(QFile::exists(added[0].path));
    QVERIFY(QFile::exists(added[1].path));

    // Only customer 1's two rows are listed; rows 11 and 12 belong to customer 9. The name shown
    // is the source file name without the stored prefix.
    const auto listed = files.list(1);
    QVERIFY(listed);
    QCOMPARE(listed->size(), 2);
    QCOMPARE(listed->at(1).name, QStringLiteral("o'ffer 100%.doc"));
    QCOMPARE(listed->at(1).path, added[1].path);
}

void TestCustomerFiles::failedCopyEndsTheLoop()
{
    CustomerTestDatabase f;
    f.addCustomer(1, QStringLiteral("客户"));
    f.home().writeFile(QStringLiteral("in/a.txt"), "a");
    f.home().writeFile(QStringLiteral("in/c.txt"), "c");
    CustomerFiles files(f.db(), CustomerFileFolder(f.filesFolder()));
    // The missing middle file fails, so c.txt is never tried.
    const QList<CustomerFile> added = files.add(1, {f.home().filePath(QStringLiteral("in/a.txt")),
                                                    f.home().filePath(QStringLiteral("in/missing.txt")),
                                                    f.home().filePath(QStringLiteral("in/c.txt"))});
    QCOMPARE(added.size(), 1);
    QVERIFY(!files.lastError().isEmpty());
    // Only the row for a.txt was written; the failed copy left no row behind.
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_files")), 1);
}

void TestCustomerFiles::removeDeletesOnlyCopiesInsideTheFolder()
{
    CustomerTestDatabase f;
    f.addCustomer(1, QStringLiteral("客户"));
    f.home().writeFile(QStringLiteral("in/a.txt"), "a");
    f.home().writeFile(QStringLiteral("precious.txt"), "keep");
    const QString outside = f.home().filePath(QStringLiteral("precious.txt"));
    // Row 5 names an absolute path outside the folder, and row 6 names a relative path that
    // escapes it.
    f.exec(QStringLiteral(
                   "insert into cust_files(file_id, cust_id, file_desc, file_path) values(5, 1, 'p', ?)"),
           {outside});
    f.exec(QStringLiteral(
                   "insert into cust_files(file_id, cust_id, file_desc, file_path) values(6, 1, 'q', ?)"),
           {QStringLiteral("../precious.txt")});
    CustomerFiles files(f.db(), CustomerFileFolder(f.filesFolder()));
    const QList<CustomerFile> added = files.add(1, {f.home().filePath(QStringLiteral("in/a.txt"))});
    QCOMPARE(added.size(), 1);

    QVERIFY(files.remove(added[0].fileId));
    QVERIFY(!QFile::exists(added[0].path));
    // remove still succeeds for rows whose paths lie outside the folder: the row is deleted but
    // the file is kept.
    QVERIFY(files.remove(5));
    QVERIFY(files.remove(6));
    QVERIFY(QFile::exists(outside));
    QCOMPARE(f.count(QStringLiteral("select count(*) from cust_files")), 0);
}

QTEST_GUILESS_MAIN(TestCustomerFiles)
#include "tst_customerfiles.moc"
