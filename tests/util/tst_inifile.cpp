/*
 * Tests IniFile, a case-insensitive reader and writer of INI settings files, on hand-made content
 * and on damaged files kept as reproducers. Each test writes a file, opens it with one or more
 * IniFile objects, and checks read results together with the exact bytes left on disk after a
 * write or delete. Writes must preserve unrelated lines, comments, line ends, the file's encoding,
 * and bytes that decode as neither UTF-8 nor GBK. Unreadable, oversized and non-regular files must
 * be refused and never written. Written files must end up owner-only, and reloadIfChanged must
 * notice other writers.
 */
#include "util/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files that lost values in the field, kept byte for byte.
QString reproFolder()
{
    // Reproducers come from the source tree named by VELMORA_SOURCE_DIR. When the variable is
    // unset, the path starts at the file system root, so the data loaders stop with qFatal and the
    // copy test fails.
    return qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/tests/util/data/ini/");
}

// Every key of the file with its value, as a reader sees it.
QMap<QString, QString> everyValue(const IniFile& ini)
{
    // Keys are lowercased together with their section, so the map compares equal whatever case a
    // write used. QMap::insert replaces, so two keys differing only in case would collapse into
    // one entry.
    QMap<QString, QString> values;
    for (const QString& section : ini.sections()) {
        for (const QString& key : ini.keys(section))
            values.insert(section.toLower() + u'/' + key.toLower(), ini.readString(section, key));
    }
    return values;
}

// Root reads every file whatever its mode; the unreadable case is then tried with
// the rights of an ordinary user.
class OrdinaryUser
{
public:
    // Switches only an effective uid of 0, to 65534, and only for the object's lifetime. Without
    // root nothing changes, because the file's own mode already denies reading. A failed switch in
    // either direction aborts the run rather than continue as the wrong user.
    OrdinaryUser()
        : m_wasRoot(::geteuid() == 0)
    {
        if (m_wasRoot && ::seteuid(65534) != 0)
            qFatal("cannot drop to an ordinary user");
    }
    ~OrdinaryUser()
    {
        if (m_wasRoot && ::seteuid(0) != 0)
            qFatal("cannot return to root");
    }

private:
    bool m_wasRoot;
};

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Always writes t.ini with truncation, so each call replaces the previous test's file.
    QString write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("t.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }
    // Dates the file's last change an hour back, as for a file nobody touched lately.
    static void settle(const QString& path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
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
        // The first section uses CRLF and the second bare LF. The spaces around = must not stop
        // the key from matching or the value from reading as 2, while quotes and a ; inside a
        // value are kept as written.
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
        // A leading $ marks hexadecimal, so $1F reads as 31. Non-numeric text and an empty value
        // both give the default 7.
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
        // Mixes a comment, a blank line and a line without = to show that a write leaves each of
        // them in place.
        const QString path = write("; comment\n[a]\nx=1\n\n[b]\ny=2\ngarbage line\n");
        IniFile ini(path);
        QVERIFY(ini.writeString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3")));
        QVERIFY(ini.writeString(QStringLiteral("b"), QStringLiteral("Y"), QStringLiteral("4")));
        QVERIFY(ini.writeString(QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("中文")));
        // z lands after the last key of [a], ahead of the blank line. Y replaces y in place and
        // takes the caller's spelling. [c] is appended after an added blank line, and every line
        // keeps the file's LF ending. The value's bytes appear as shown and read back as the same
        // text below.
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
        // A fresh object reads the file again, which proves the deletion reached the disk and not
        // only memory.
        QCOMPARE(IniFile(path).keys(QStringLiteral("a")), QStringList{QStringLiteral("y")});
    }

    void newFileUsesWindowsLineEnds()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.ini"));
        QFile::remove(path);
        IniFile ini(path);
        QVERIFY(ini.writeInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), 1));
        // A file the object creates gets CRLF line ends, with the section and key spelled as
        // passed.
        QCOMPARE(read(path), QByteArray("[other]\r\nSkinIndex=1\r\n"));
    }

    // A file written on Windows stays GBK when the program writes a key into it.
    void gbkFileStaysGbk()
    {
        const QString path = write("[a]\r\nx=\xd6\xd0\xce\xc4\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("中文"));
        QVERIFY(ini.writeString(QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("文")));
        // y is encoded like the existing value and gets the file's CRLF ending, while x's bytes
        // stay untouched.
        QCOMPARE(read(path), QByteArray("[a]\r\nx=\xd6\xd0\xce\xc4\r\ny=\xce\xc4\r\n"));
    }

    // Bytes that are neither UTF-8 nor GBK survive a write of another key untouched.
    void foreignBytesSurviveWrite()
    {
        const QByteArray garbage("\xff\xfe\x80junk\x81\r\n[s]\r\nk=\xff\r\n");
        const QString path = write(garbage);
        IniFile ini(path);
        QVERIFY(ini.writeInteger(QStringLiteral("s"), QStringLiteral("n"), 5));
        // The unparseable first line and the raw byte in k survive byte for byte, and n is
        // appended to [s] with CRLF.
        QCOMPARE(read(path), QByteArray("\xff\xfe\x80junk\x81\r\n[s]\r\nk=\xff\r\nn=5\r\n"));
        QCOMPARE(IniFile(path).readInteger(QStringLiteral("s"), QStringLiteral("n"), 0), 5);
    }

    // Damaged or odd files found in the field: a write of one key must leave every
    // other key reading as before, and the written key must read back from disk.
    void writeNeverChangesHowTheRestReads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const auto repro = [](const QString& name) {
            QFile f(reproFolder() + name);
            if (!f.open(QIODevice::ReadOnly))
                qFatal("missing reproducer %s", qPrintable(name));
            return f.readAll();
        };
        QTest::newRow("bare CR on the last line")
                << repro(QStringLiteral("bare-cr-last-line.ini")) << QStringLiteral("other")
                << QStringLiteral("pw") << QStringLiteral("6B3A");
        QTest::newRow("Latin-1 that turns GBK")
                << repro(QStringLiteral("encoding-flip.ini")) << QStringLiteral("other")
                << QStringLiteral("pw") << QStringLiteral("b");
        // Bare CR is the only line separator, and the last line has no ending at all.
        QTest::newRow("bare CR inside") << QByteArray("[a]\rx=1\r[b]\ry=2") << QStringLiteral("a")
                                        << QStringLiteral("z") << QStringLiteral("3");
        QTest::newRow("GBK file, text GBK lacks")
                << QByteArray("[a]\r\nx=\xd6\xd0\xce\xc4\r\n") << QStringLiteral("a") << QStringLiteral("y")
                << QStringLiteral("\u20ac\U0001F600");
        QTest::newRow("foreign bytes, Chinese value") << QByteArray("[s]\nk=\xff\n") << QStringLiteral("s")
                                                      << QStringLiteral("n") << QStringLiteral("中文");
    }
    void writeNeverChangesHowTheRestReads()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = write(content);
        // The expected map is everything a fresh reader saw before the write, plus the written
        // key, so every other key must read exactly as before.
        QMap<QString, QString> expected = everyValue(IniFile(path));
        expected.insert(section.toLower() + u'/' + key.toLower(), value);

        IniFile ini(path);
        QVERIFY(ini.writeString(section, key, value));
        const IniFile reread(path);
        QCOMPARE(reread.readString(section, key), value);
        QCOMPARE(everyValue(reread), expected);
        // The writing object is checked too, so its in-memory view must match what the disk now
        // gives.
        QCOMPARE(everyValue(ini), expected);
    }

    void bareCrLastLineKeepsBothKeys()
    {
        const QString path = m_dir.filePath(QStringLiteral("cr.ini"));
        QFile::remove(path);
        // Copying keeps the source tree unchanged. setPermissions makes the copy owner-writable
        // whatever mode the original has.
        QVERIFY(QFile::copy(reproFolder() + QStringLiteral("bare-cr-last-line.ini"), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(IniFile(path).writeString(QStringLiteral("other"), QStringLiteral("pw"),
                                          QStringLiteral("x")));
        const IniFile reread(path);
        // Both SkinIndex and the newly written pw must read back; the write may lose neither.
        QCOMPARE(reread.readInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), 0), 1);
        QCOMPARE(reread.readString(QStringLiteral("other"), QStringLiteral("pw")), QStringLiteral("x"));
    }

    void lineBreaksAndSeparatorsInNamesAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as is, each of these would start a new line, section, key or comment; the CR and
        // LF values would inject [t] and b=c.
        QTest::newRow("LF in value") << QStringLiteral("s") << QStringLiteral("k")
                                     << QStringLiteral("a\n[t]");
        QTest::newRow("CR in value") << QStringLiteral("s") << QStringLiteral("k")
                                     << QStringLiteral("a\rb=c");
        QTest::newRow("= in key") << QStringLiteral("s") << QStringLiteral("k=j") << QStringLiteral("v");
        QTest::newRow("] in section") << QStringLiteral("s]x") << QStringLiteral("k") << QStringLiteral("v");
        QTest::newRow("comment key") << QStringLiteral("s") << QStringLiteral(";k") << QStringLiteral("v");
    }
    void lineBreaksAndSeparatorsInNamesAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before("[s]\nk=1\n");
        const QString path = write(before);
        IniFile ini(path);
        // A refused write changes neither disk nor memory: the file keeps its exact bytes and k
        // still reads 1.
        QVERIFY(!ini.writeString(section, key, value));
        QCOMPARE(read(path), before);
        QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("1"));
    }

    // A settings file that exists but was not read is never written over: the
    // program would otherwise replace what it never saw with the one key it wrote.
    void unreadableFileIsLeftAlone()
    {
        QTemporaryDir dir;
        // The temporary directory is opened for others to search, so the dropped uid can reach
        // conf.ini and the open fails on the file's own mode rather than on the folder.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther);
        const QString path = dir.filePath(QStringLiteral("conf.ini"));
        const QByteArray before("[other]\nSkinIndex=1\nAutoLogin=1\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        // Write-only for the owner, so only root could read the file, and root is dropped while
        // the object is built.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        std::unique_ptr<IniFile> ini;
        {
            OrdinaryUser user;
            // Only construction runs under the dropped uid. The calls below run with the original
            // rights and are still expected to refuse.
            ini = std::make_unique<IniFile>(path);
        }
        QCOMPARE(ini->status(), IniFile::Status::Unreadable);
        QVERIFY(ini->problem().contains(QDir::toNativeSeparators(path)));
        QCOMPARE(ini->readInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), 7), 7);
        QVERIFY(!ini->writeInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), 0));
        QVERIFY(!ini->deleteKey(QStringLiteral("other"), QStringLiteral("AutoLogin")));
        // Read rights are restored so the bytes can be compared; the file must be exactly as
        // before.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(read(path), before);
    }

    void oversizedFileIsRefused()
    {
        QByteArray big("[other]\nSkinIndex=1\n");
        // The 20-byte header plus maxFileSize semicolons exceeds the limit by 20 bytes, whatever
        // the limit is.
        big += QByteArray(IniFile::maxFileSize, ';');
        const QString path = write(big);
        IniFile ini(path);
        QCOMPARE(ini.status(), IniFile::Status::TooLarge);
        QVERIFY(ini.problem().contains(QStringLiteral("1024 KB")));
        QCOMPARE(ini.readInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), 0), 0);
        QVERIFY(!ini.writeInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), 1));
        // A refused write must leave the file at its original size.
        QCOMPARE(QFileInfo(path).size(), big.size());
    }

    // Opening a FIFO for reading would wait for a writer that never comes.
    void fifoIsRefusedWithoutWaiting()
    {
        const QString path = m_dir.filePath(QStringLiteral("fifo.ini"));
        QFile::remove(path);
        // Creates a FIFO readable and writable by the owner; a return of 0 confirms it was made.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        IniFile ini(path);
        QCOMPARE(ini.status(), IniFile::Status::NotAFile);
        QVERIFY(!ini.writeInteger(QStringLiteral("s"), QStringLiteral("k"), 1));
        // The path still exists and is still not a regular file, so the refused write did not
        // replace the FIFO.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }

    void writtenFilesAreOwnerOnly_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        // An existing 0644 file must also end up 0600 after a write, rather than keep its wider
        // mode.
        QTest::newRow("file readable by all") << true;
    }
    void writtenFilesAreOwnerOnly()
    {
        QFETCH(bool, existing);
        const QString path = m_dir.filePath(QStringLiteral("mode.ini"));
        QFile::remove(path);
        if (existing) {
            write("[s]\nk=1\n");
            // write always produces t.ini, so the file is renamed. The earlier remove matters,
            // because QFile::rename fails when the target name already exists.
            QFile::rename(m_dir.filePath(QStringLiteral("t.ini")), path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        QVERIFY(IniFile(path).writeString(QStringLiteral("modem1"), QStringLiteral("PIN"),
                                          QStringLiteral("1234")));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Compares only the permission bits: read and write for the owner, nothing for group or
        // others.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }

    void reloadIfChangedSeesOtherWriters()
    {
        const QString path = write("[s]\nk=1\n");
        // Moves the time stamp an hour back before reader loads the file, so the writes below move
        // it forward.
        settle(path);
        IniFile reader(path);
        // Nothing has changed since reader loaded the file, so no reload happens.
        QVERIFY(!reader.reloadIfChanged());
        IniFile writer(path);
        QVERIFY(writer.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2")));
        // Nothing is re-read behind the caller's back.
        QCOMPARE(reader.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("1"));
        QVERIFY(reader.reloadIfChanged());
        QCOMPARE(reader.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("2"));
        // Rewritten in place, same size, at once: the time stamp may not have moved.
        write("[s]\nk=3\n");
        // Both the file writer made and this one are 8 bytes, differing in one byte and written
        // moments apart, yet the change must still be seen.
        QVERIFY(reader.reloadIfChanged());
        QCOMPARE(reader.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("3"));
        settle(path);
        // settle changes only the time stamp, not the content, and that alone counts as a change;
        // the second call then finds nothing new.
        QVERIFY(reader.reloadIfChanged());
        QVERIFY(!reader.reloadIfChanged());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
