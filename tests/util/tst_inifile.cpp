#include "util/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("t.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private Q_SLOTS:
    void readsCaseInsensitiveAndVerbatim()
    {
        IniFile ini(write("[Other]\r\nSkinIndex = 2\r\nname=\"quoted\"\r\n[General]\nx=a;b\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("other"), QStringLiteral("skinindex"), 0), 2);
        QCOMPARE(ini.readString(QStringLiteral("OTHER"), QStringLiteral("NAME")),
                 QStringLiteral("\"quoted\""));
        QCOMPARE(ini.readString(QStringLiteral("general"), QStringLiteral("x")), QStringLiteral("a;b"));
        QCOMPARE(ini.readString(QStringLiteral("missing"), QStringLiteral("x"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void integerFallsBackToDefault_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("12") << 12;
        QTest::newRow("negative") << QByteArray("-3") << -3;
        QTest::newRow("hex") << QByteArray("$1F") << 31;
        QTest::newRow("garbage") << QByteArray("abc") << 7;
        QTest::newRow("empty") << QByteArray("") << 7;
    }
    void integerFallsBackToDefault()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        IniFile ini(write("[s]\nk=" + value + "\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("s"), QStringLiteral("k"), 7), expected);
    }

    void writeKeepsOtherLines()
    {
        const QString path = write("; comment\n[a]\nx=1\n\n[b]\ny=2\ngarbage line\n");
        IniFile ini(path);
        QVERIFY(ini.writeString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3")));
        QVERIFY(ini.writeString(QStringLiteral("b"), QStringLiteral("Y"), QStringLiteral("4")));
        QVERIFY(ini.writeString(QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("中文")));
        QCOMPARE(read(path), QByteArray("; comment\n[a]\nx=1\nz=3\n\n[b]\nY=4\ngarbage line\n\n"
                                        "[c]\nn=\xe4\xb8\xad\xe6\x96\x87\n"));
        IniFile again(path);
        QCOMPARE(again.readString(QStringLiteral("c"), QStringLiteral("n")), QStringLiteral("中文"));
    }

    void deleteKey()
    {
        const QString path = write("[a]\nx=1\ny=2\n");
        IniFile ini(path);
        QVERIFY(ini.deleteKey(QStringLiteral("A"), QStringLiteral("X")));
        QVERIFY(!ini.valueExists(QStringLiteral("a"), QStringLiteral("x")));
        QCOMPARE(IniFile(path).keys(QStringLiteral("a")), QStringList{QStringLiteral("y")});
    }

    void newFileUsesWindowsLineEnds()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.ini"));
        QFile::remove(path);
        IniFile ini(path);
        QVERIFY(ini.writeInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), 1));
        QCOMPARE(read(path), QByteArray("[other]\r\nSkinIndex=1\r\n"));
    }

    // A file written on Windows stays GBK when the program writes a key into it.
    void gbkFileStaysGbk()
    {
        const QString path = write("[a]\r\nx=\xd6\xd0\xce\xc4\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("中文"));
        QVERIFY(ini.writeString(QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("文")));
        QCOMPARE(read(path), QByteArray("[a]\r\nx=\xd6\xd0\xce\xc4\r\ny=\xce\xc4\r\n"));
    }

    // Bytes that are neither UTF-8 nor GBK survive a write of another key untouched.
    void foreignBytesSurviveWrite()
    {
        const QByteArray garbage("\xff\xfe\x80junk\x81\r\n[s]\r\nk=\xff\r\n");
        const QString path = write(garbage);
        IniFile ini(path);
        QVERIFY(ini.writeInteger(QStringLiteral("s"), QStringLiteral("n"), 5));
        QCOMPARE(read(path), QByteArray("\xff\xfe\x80junk\x81\r\n[s]\r\nk=\xff\r\nn=5\r\n"));
        QCOMPARE(IniFile(path).readInteger(QStringLiteral("s"), QStringLiteral("n"), 0), 5);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
