/*
 * Tests CustomerFileFolder, which copies a source file into its folder and deletes stored paths.
 * Copied files are named with the prefix cust, then the customer id, then the source file name. A
 * stored path is deleted only when it resolves to a file inside the folder. Each test works in its
 * own QTemporaryDir. The data-driven removal test lays out real files and, for one row, a symlink.
 * It then checks both the boolean result and whether the target file still exists afterwards.
 */
#include "customers/CustomerFileFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent directories first. Returns true only when the file opens and every byte is
// written. The default content gives a one-byte file for tests that only need the file to exist.
bool writeFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestCustomerFileFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyInKeepsTheStoredNameForm();
    void copyInReportsAMissingSource();
    void removesOnlyFilesInsideTheFolder_data();
    void removesOnlyFilesInsideTheFolder();
};

void TestCustomerFileFolder::copyInKeepsTheStoredNameForm()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in/报价 offer.doc"));
    QVERIFY(writeFile(source, "contents"));
    const CustomerFileFolder folder(dir.filePath(QStringLiteral("home/files")));

    // With source "in/报价 offer.doc" and id 12, the copy is named "cust12报价 offer.doc". The spaces
    // and the non-Latin text are kept. home/files did not exist beforehand, yet the copy still
    // lands there.
    const QString stored = folder.copyIn(source, 12);
    QCOMPARE(stored, dir.filePath(QStringLiteral("home/files/cust12报价 offer.doc")));
    QFile copy(stored);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("contents"));
    // The source survives, so copyIn copies and does not move.
    QVERIFY(QFile::exists(source));
}

void TestCustomerFileFolder::copyInReportsAMissingSource()
{
    QTemporaryDir dir;
    const CustomerFileFolder folder(dir.filePath(QStringLiteral("files")));
    QString error;
    // On failure copyIn returns an empty path and writes a message that names the missing file
    // into error.
    QVERIFY(folder.copyIn(dir.filePath(QStringLiteral("missing.txt")), 3, &error).isEmpty());
    QVERIFY(error.contains(QStringLiteral("missing.txt")));
}

void TestCustomerFileFolder::removesOnlyFilesInsideTheFolder_data()
{
    QTest::addColumn<QString>("target");  // the file that exists, below the temporary dir
    QTest::addColumn<QString>("stored");  // the path the database names, %1 = temporary dir
    QTest::addColumn<QString>("symlink"); // a link to create below the temporary dir
    QTest::addColumn<bool>("deleted");

    QTest::newRow("inside, absolute") << "files/cust1a.txt"
                                      << "%1/files/cust1a.txt"
                                      << "" << true;
    // A bare name is resolved against the folder, not the working directory.
    QTest::newRow("inside, relative to the folder") << "files/cust2a.txt"
                                                    << "cust2a.txt"
                                                    << "" << true;
    // Blanks around the stored path are ignored.
    QTest::newRow("inside, padded with blanks") << "files/cust3a.txt"
                                                << "  %1/files/cust3a.txt "
                                                << "" << true;
    QTest::newRow("outside") << "elsewhere/important.txt"
                             << "%1/elsewhere/important.txt"
                             << "" << false;
    // Resolves to the temporary dir itself, which is outside the folder even though the text
    // starts with it.
    QTest::newRow("escapes with ..") << "important.txt"
                                     << "%1/files/../important.txt"
                                     << "" << false;
    QTest::newRow("relative escape") << "important.txt"
                                     << "../important.txt"
                                     << "" << false;
    // "files2" begins with the same characters as "files", so a plain string-prefix test would
    // wrongly accept it.
    QTest::newRow("prefix twin folder") << "files2/cust4a.txt"
                                        << "%1/files2/cust4a.txt"
                                        << "" << false;
    // The link lies inside the folder but points to important.txt outside it. Removal is refused
    // and the outside file is kept.
    QTest::newRow("symlinked file pointing out") << "important.txt"
                                                 << "%1/files/cust5link.txt"
                                                 << "files/cust5link.txt" << false;
    // The folder path itself is not a file inside the folder, so nothing is removed.
    QTest::newRow("folder itself") << "files/cust6a.txt"
                                   << "%1/files"
                                   << "" << false;
    QTest::newRow("empty") << "files/cust7a.txt"
                           << ""
                           << "" << false;
}

void TestCustomerFileFolder::removesOnlyFilesInsideTheFolder()
{
    QFETCH(QString, target);
    QFETCH(QString, stored);
    QFETCH(QString, symlink);
    QFETCH(bool, deleted);

    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("files"))));
    const QString targetPath = dir.filePath(target);
    QVERIFY(writeFile(targetPath));
    // In the symlink row targetPath is the outside file, so the final check proves that file
    // survives.
    if (!symlink.isEmpty())
        QVERIFY(QFile::link(targetPath, dir.filePath(symlink)));
    const CustomerFileFolder folder(dir.filePath(QStringLiteral("files")));

    // Rows without the placeholder go through unchanged. Calling QString::arg on them would only
    // produce a warning.
    const QString storedPath = stored.contains(QLatin1String("%1")) ? stored.arg(dir.path()) : stored;
    QCOMPARE(folder.removeIfInside(storedPath), deleted);
    // The target exists afterwards exactly when removal was refused.
    QCOMPARE(QFile::exists(targetPath), !deleted);
}

QTEST_GUILESS_MAIN(TestCustomerFileFolder)
#include "tst_customerfilefolder.moc"
