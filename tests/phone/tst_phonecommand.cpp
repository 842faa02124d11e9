/*
 * Runs the command-line tool's phone subcommand against a DummyPhoneFolder on slot 2 and checks
 * its output, exit codes and the Gammu log it writes. init() points slot 2 at the folder with
 * connection "none" and textall Gammu logging, so sends can be counted in the log. cleanup() drops
 * the settings before the folder and home. Exit code 0 means success, 1 a failed connection and 2
 * bad arguments.
 */
#include "CliRun.h"
#include "DummyPhoneFolder.h"
#include "TestHome.h"
#include "phone/SmsServerSettings.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// velmora-cli phone, run as a user runs it, against the dummy phone.
class TestPhoneCommand : public QObject
{
    Q_OBJECT

    static CliRun cli(const QStringList& args)
    {
        // Every run is prefixed with the phone subcommand.
        return CliRun::run(QStringList{QStringLiteral("phone")} + args);
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DummyPhoneFolder> m_phone;
    std::unique_ptr<SmsServerSettings> m_settings;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_phone = std::make_unique<DummyPhoneFolder>();
        m_settings = std::make_unique<SmsServerSettings>();
        m_settings->setPort(2, m_phone->path());
        m_settings->setConnection(2, QStringLiteral("none"));
        // Logging at textall writes one "Recipient number" line per part sent, which the send test
        // counts.
        m_settings->setUseGammuLog(2, true);
        m_settings->setGammuLogLevel(2, QStringLiteral("textall"));
    }

    void cleanup()
    {
        m_settings.reset();
        m_phone.reset();
        m_home.reset();
    }

    void infoPrintsWhatThePhoneSays()
    {
        const CliRun run = cli({QStringLiteral("info"), QStringLiteral("2")});
        QCOMPARE(run.exitCode, 0);
        // Output is one "key: value" line per field, as the dummy phone reports them.
        QCOMPARE(
                run.out,
                QStringLiteral("manufacturer: Gammu\nmodel: Dummy\nimei: 999999999999999\nfirmware: 1.42\n"));
    }

    void sendSplitsAsTheSendPassDoes_data()
    {
        QTest::addColumn<QString>("maxParts");
        QTest::addColumn<QString>("out");
        QTest::newRow("one part") << "1"
                                  << "part 1/1: sent\nsent to 13912345678 in 1 part\n";
        QTest::newRow("two parts") << "2"
                                   << "part 1/2: sent\npart 2/2: sent\nsent to 13912345678 in 2 parts\n";
    }

    void sendSplitsAsTheSendPassDoes()
    {
        QFETCH(QString, maxParts);
        QFETCH(QString, out);
        // The part limit comes from setSmsNumber. For 100 Unicode characters, the command must
        // report and log exactly as many parts as the limit allows, here one or two.
        m_settings->setSmsNumber(maxParts);
        const CliRun run = cli({QStringLiteral("send"), QStringLiteral("--slot"), QStringLiteral("2"),
                                QStringLiteral("--to"), QStringLiteral("13912345678"),
                                QStringLiteral("--text"), QString(100, QChar(u'短'))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, out);
        QFile log(m_settings->gammuLog(2));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count("Recipient number \"13912345678\""), maxParts.toInt());
    }

    void missingDeviceIsAClearError()
    {
        // A device path that does not exist must give exit code 1 and an error on stderr that
        // includes the driver's own message, with nothing on stdout.
        m_settings->setPort(2, m_phone->path() + QStringLiteral("/gone"));
        const CliRun run = cli({QStringLiteral("info"), QStringLiteral("2")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("cannot connect")), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("不存在")));
        QVERIFY(run.out.isEmpty());
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        // Slot 3, a missing command, a send without text, slot 0 and a misspelled option must all
        // exit with the usage error code 2.
        QTest::newRow("slot 3") << QStringList{u"info"_s, u"3"_s};
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("send without text")
                << QStringList{u"send"_s, u"--slot"_s, u"1"_s, u"--to"_s, u"10086"_s};
        QTest::newRow("send to slot 0")
                << QStringList{u"send"_s, u"--slot"_s, u"0"_s, u"--to"_s, u"10086"_s, u"--text"_s, u"x"_s};
        QTest::newRow("unknown option")
                << QStringList{u"send"_s, u"--slot"_s, u"1"_s, u"--to"_s, u"1"_s, u"--txt"_s, u"x"_s};
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        QCOMPARE(cli(args).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestPhoneCommand)
#include "tst_phonecommand.moc"
