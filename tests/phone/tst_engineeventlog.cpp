/*
 * Tests the engine event log model. It checks how device and network lines reach the row list and
 * the gateway log file, the row cap, hiding the group, fallbacks when the file cannot be used, and
 * lines arriving from other threads. Each test gets a fresh home, settings with ports on slots 1
 * and 2, and a fixed clock, so every timestamp in rows and file lines is predictable. cleanup()
 * undoes them in reverse order, the log before the settings it refers to.
 */
#include "TestHome.h"
#include "phone/EngineEventLog.h"
#include "phone/SmsServerSettings.h"
#include "util/Clock.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

class TestEngineEventLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<SmsServerSettings> m_settings;
    std::unique_ptr<EngineEventLog> m_log;

    // Returns the whole gateway log, or empty if it cannot be opened, so tests compare exact bytes
    // including the CRLF line end.
    QByteArray logFile() const
    {
        QFile f(m_settings->gatewayLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_settings = std::make_unique<SmsServerSettings>();
        m_settings->setPort(1, QStringLiteral("com1:"));
        m_settings->setPort(2, QStringLiteral("/dev/ttyUSB0"));
        m_log = std::make_unique<EngineEventLog>(*m_settings);
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)));
    }

    void cleanup()
    {
        // Reset first so a fixed time cannot leak into the next test.
        Clock::reset();
        m_log.reset();
        m_settings.reset();
        m_home.reset();
    }

    void deviceLineGoesToListAndFile_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QByteArray>("line");
        // A file line is date;time;caption;text ending in CRLF, and the caption is the slot's
        // port.
        QTest::newRow("slot 1") << 1 << "com1:" << QByteArray("2024-03-05;08:07:06;com1:;开始连接\r\n");
        QTest::newRow("slot 2") << 2 << "/dev/ttyUSB0"
                                << QByteArray("2024-03-05;08:07:06;/dev/ttyUSB0;开始连接\r\n");
        // Slot -1 has no device, so the caption is empty and two semicolons sit side by side.
        QTest::newRow("no device") << -1 << "" << QByteArray("2024-03-05;08:07:06;;开始连接\r\n");
    }

    void deviceLineGoesToListAndFile()
    {
        QFETCH(int, slot);
        QFETCH(QString, caption);
        QFETCH(QByteArray, line);
        m_log->addDeviceEvent(slot, QStringLiteral("开始连接"));
        QCOMPARE(m_log->rowCount(), 1);
        const EngineEventLog::Row row = m_log->rows().first();
        QCOMPARE(row.caption, caption);
        QCOMPARE(row.dateTime, QStringLiteral("2024-03-05 08:07:06"));
        QCOMPARE(row.text, QStringLiteral("开始连接"));
        // With default settings, the gateway log is gatelog.txt in the test home.
        QCOMPARE(m_settings->gatewayLog(), m_home->filePath(QStringLiteral("gatelog.txt")));
        QCOMPARE(logFile(), line);
    }

    void longTextIsCutWithinACharacter()
    {
        // 200 three-byte characters make 600 UTF-8 bytes. The file keeps 255 bytes, which is
        // exactly 85 whole characters, so the cut falls between characters.
        const QString text(200, QChar(u'错')); // three bytes each
        m_log->addDeviceEvent(-1, text);
        const QByteArray line = logFile();
        // Drops everything up to the empty caption's ";;", then the trailing CRLF.
        const QByteArray written = line.mid(line.indexOf(";;") + 2).chopped(2);
        QCOMPARE(written.size(), 255);
        QCOMPARE(QString::fromUtf8(written), text.left(85));
        // Only the file line is cut; the row keeps the full text.
        QCOMPARE(m_log->rows().first().text, text);
    }

    void keepsAtMost501Rows()
    {
        // The tester checks that row inserts and removals are signalled consistently while the
        // list is trimmed.
        QAbstractItemModelTester tester(m_log.get());
        for (int i = 0; i < 502; ++i)
            m_log->addNetworkEvent(1, QString::number(i), 0, {});
        QCOMPARE(m_log->rowCount(), 501);
        // With method 1, code 0 and an empty result, the text is the number followed by two
        // spaces, as the networkText rows show.
        QCOMPARE(m_log->rows().first().text, QStringLiteral("1  "));
        QCOMPARE(m_log->rows().last().text, QStringLiteral("501  "));
    }

    void switchedOffLogHidesTheGroupUntilANetworkLine()
    {
        // With the log off, a device line adds no row and no file. A network line still adds a row
        // and shows the group, and the spy must count two visibility changes across the two lines.
        m_settings->setUseGatewayLog(false);
        QSignalSpy visible(m_log.get(), &EngineEventLog::groupVisibleChanged);
        m_log->addDeviceEvent(1, QStringLiteral("开始连接"));
        QCOMPARE(m_log->rowCount(), 0);
        QVERIFY(!m_log->groupVisible());
        QVERIFY(!QFile::exists(m_settings->gatewayLog()));
        m_log->addNetworkEvent(1, QStringLiteral("短信网关连接"), 0, QStringLiteral("成功"));
        QVERIFY(m_log->groupVisible());
        QCOMPARE(visible.count(), 2);
        QCOMPARE(m_log->rows().first().caption, QStringLiteral("网络"));
        QVERIFY(!QFile::exists(m_settings->gatewayLog())); // network lines stay out of the file
    }

    void emptyFileNameHidesTheGroup()
    {
        // An empty file name treats device lines as the switched-off log does.
        m_settings->setGatewayLog(QString());
        m_log->addDeviceEvent(1, QStringLiteral("开始连接"));
        QCOMPARE(m_log->rowCount(), 0);
        QVERIFY(!m_log->groupVisible());
    }

    void unusableFileFallsBackToTheDefault()
    {
        // A path inside a missing folder cannot be opened. The setting falls back to the default
        // file, and the line is written there.
        m_settings->setGatewayLog(m_home->filePath(QStringLiteral("missing/dir/log.txt")));
        m_log->addDeviceEvent(1, QStringLiteral("开始连接"));
        QCOMPARE(m_settings->gatewayLog(), SmsServerSettings::defaultGatewayLog());
        QCOMPARE(logFile(), QByteArray("2024-03-05;08:07:06;com1:;开始连接\r\n"));
        QCOMPARE(m_log->rowCount(), 1);
    }

    void unusableDefaultAddsAnErrorRow()
    {
        m_settings->setGatewayLog(m_home->filePath(QStringLiteral("missing/dir/log.txt")));
        // The default name is taken by a directory, so no file can be written: the device row
        // stays and an error row with no caption follows it.
        QDir(m_home->path()).mkdir(QStringLiteral("gatelog.txt")); // the default is a folder
        m_log->addDeviceEvent(1, QStringLiteral("开始连接"));
        QCOMPARE(m_log->rowCount(), 2);
        QCOMPARE(m_log->rows().at(0).text, QStringLiteral("开始连接"));
        QCOMPARE(m_log->rows().at(1).caption, QString());
        QCOMPARE(m_log->rows().at(1).dateTime, QStringLiteral("2024-03-05 08:07:06"));
        QCOMPARE(m_log->rows().at(1).text, QStringLiteral("写入主日志文件出错"));
    }

    // Writing to a FIFO nobody reads blocks; the engine must go on without the file.
    void logPathThatIsNotAFileIsRefused_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("device") << false;
    }
    void logPathThatIsNotAFileIsRefused()
    {
        QFETCH(bool, fifo);
        // One row uses a character device and the other a named pipe created in the home.
        QString path = QStringLiteral("/dev/null");
        if (fifo) {
            path = m_home->filePath(QStringLiteral("gatelog.fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        m_settings->setGatewayLog(path);
        m_log->addDeviceEvent(1, QStringLiteral("开始连接"));
        m_log->addDeviceEvent(1, QStringLiteral("连接成功"));
        // The refused path yields one error row naming it, not one per line. The setting keeps
        // that path and no default file is created, unlike the missing-folder case.
        QCOMPARE(m_log->rowCount(), 3);
        QCOMPARE(m_log->rows().at(0).text, QStringLiteral("开始连接"));
        QVERIFY(m_log->rows().at(1).text.contains(path));
        QCOMPARE(m_log->rows().at(2).text, QStringLiteral("连接成功"));
        QCOMPARE(m_settings->gatewayLog(), path);
        QVERIFY(!QFile::exists(SmsServerSettings::defaultGatewayLog()));
    }

    void unreadableSettingsFileIsTheFirstLine()
    {
        // Log and settings are dropped so new ones read the oversized file from scratch.
        m_log.reset();
        m_settings.reset();
        // One byte over IniFile::maxFileSize makes the settings file unreadable.
        m_home->writeFile(QStringLiteral("SmsServer.ini"), QByteArray(IniFile::maxFileSize + 1, ';'));
        m_settings = std::make_unique<SmsServerSettings>();
        m_log = std::make_unique<EngineEventLog>(*m_settings);
        // The problem shows as the log's first and only row, naming the file.
        QCOMPARE(m_log->rowCount(), 1);
        QVERIFY(m_log->rows().first().text.contains(QStringLiteral("SmsServer.ini")));
        // Writes are refused, so the oversized file keeps its exact size.
        QVERIFY(!m_settings->setPort(1, QStringLiteral("com2:")));
        QCOMPARE(QFileInfo(m_settings->path()).size(), IniFile::maxFileSize + 1);
    }

    void networkText_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Method 1 gives the text, two spaces, then the code and a space unless the code is 0,
        // then the result. Method 2 joins text and result with nothing between. Method 0 gives no
        // text.
        QTest::newRow("gateway, success") << 1 << 0 << "短信网关连接  成功";
        QTest::newRow("gateway, code") << 1 << 3 << "短信网关连接  3 成功";
        QTest::newRow("telecom gateway") << 2 << 3 << "短信网关连接成功";
        QTest::newRow("phone") << 0 << 3 << "";
    }

    void networkText()
    {
        QFETCH(int, method);
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(EngineEventLog::networkEventText(method, QStringLiteral("短信网关连接"), code,
                                                  QStringLiteral("成功")),
                 text);
    }

    void linesFromAnotherThreadArriveOnTheLogsThread()
    {
        std::unique_ptr<QThread> sender(
                QThread::create([this] { m_log->addDeviceEvent(1, QStringLiteral("获取发送数据失败")); }));
        sender->start();
        QVERIFY(sender->wait(5000));
        // The sender has finished, yet no row exists: the line is delivered on the log's own
        // thread, and QTRY_COMPARE runs the event loop until it arrives.
        QCOMPARE(m_log->rowCount(), 0);
        QTRY_COMPARE(m_log->rowCount(), 1);
        QCOMPARE(logFile(), QByteArray("2024-03-05;08:07:06;com1:;获取发送数据失败\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestEngineEventLog)
#include "tst_engineeventlog.moc"
