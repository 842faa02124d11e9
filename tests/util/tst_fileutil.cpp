/*
 * Exercises copyFileContents, which the tests expect to copy a file's bytes exactly, over a
 * missing or an existing destination. On failure it must return false, put the offending path in
 * the optional error string, and leave an existing destination as it was. All fixtures live in one
 * temporary directory shared by every test function. The fixed file names are reused from row to
 * row, with write truncating them and read checking the results.
 */
#include "util/FileUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileUtil : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every test function and data row works in the same
    // folder, and a file from one row stays until a later row overwrites or removes it.
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // Truncate matters because names repeat across rows: without it, a shorter content would
        // keep the tail of the previous one. qFatal stops the run rather than test against a
        // half-made fixture.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write test file");
        f.write(content);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened yields the marker instead of an empty array, so a missing
        // destination never compares equal to an expected empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void copiesBytes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("existingDestination");
        // 300 KiB whose bytes are i * 7 cut to eight bits (0, 7, 14, ... 252, 3, ...), so the data
        // is not uniform.
        QByteArray big(300 * 1024, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i * 7);
        // The length 6 is given because the literal holds a NUL, and the char-pointer constructor
        // alone would stop there and keep only "a". A null second column means the destination
        // must not exist.
        QTest::newRow("new destination, binary bytes") << QByteArray("a\0b\r\n\xff", 6) << QByteArray();
        QTest::newRow("longer destination is replaced whole")
                << QByteArray("short") << QByteArray("a much longer old content");
        QTest::newRow("empty source empties destination") << QByteArray() << QByteArray("old");
        QTest::newRow("larger than one chunk") << big << QByteArray("old");
    }
    void copiesBytes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, existingDestination);
        const QString source = write(QStringLiteral("src.bin"), content);
        QString destination = m_dir.filePath(QStringLiteral("dst.bin"));
        // Clears the previous row's dst.bin, so the rows with a null destination really copy into
        // a missing file.
        QFile::remove(destination);
        if (!existingDestination.isNull())
            destination = write(QStringLiteral("dst.bin"), existingDestination);
        QString error;
        QVERIFY2(copyFileContents(source, destination, &error), qPrintable(error));
        QCOMPARE(read(destination), content);
        // The source must come through the copy unchanged as well.
        QCOMPARE(read(source), content);
    }

    void failureKeepsDestination()
    {
        // The destination already holds content, so a failed copy that opened it for writing first
        // would leave it empty.
        const QString destination = write(QStringLiteral("keep.txt"), "stored attachment");
        QString error;
        const QString missing = m_dir.filePath(QStringLiteral("missing.txt"));
        QVERIFY(!copyFileContents(missing, destination, &error));
        QVERIFY2(error.contains(missing), qPrintable(error));
        QCOMPARE(read(destination), QByteArray("stored attachment"));
    }

    void unwritableDestinationIsReported()
    {
        const QString source = write(QStringLiteral("s.txt"), "x");
        // None of these folders exist, so the destination cannot be created.
        const QString destination = m_dir.filePath(QStringLiteral("no/such/folder/d.txt"));
        QString error;
        QVERIFY(!copyFileContents(source, destination, &error));
        QVERIFY2(error.contains(destination), qPrintable(error));
    }

    void copyOntoItselfKeepsContent()
    {
        const QString path = write(QStringLiteral("self.txt"), "unchanged");
        // Source and destination are the same file, and no error pointer is passed. The content
        // must survive, which rules out emptying the destination before the source is read.
        QVERIFY(copyFileContents(path, path));
        QCOMPARE(read(path), QByteArray("unchanged"));
    }
};

QTEST_GUILESS_MAIN(TestFileUtil)
#include "tst_fileutil.moc"
