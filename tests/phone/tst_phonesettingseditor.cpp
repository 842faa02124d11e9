/*
 * Tests PhoneSettingsEditor, the working copy of the settings that load fills and save validates
 * and writes, and the SmsServerSettings reading it relies on. save takes one callback that answers
 * a question and one that shows a message; the helper records both so tests can check what was
 * asked and told. Each test gets a new home and settings object, and file() reads the written ini
 * file afresh to check keys on disk. The last two tests check that settings are not reread on
 * every access and that a file too large to read is left untouched.
 */
#include "TestHome.h"
#include "phone/PhoneSettingsEditor.h"
#include "util/IniFile.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Whether a file was opened while the watch lives (inotify IN_OPEN).
class OpenWatch
{
public:
    // A non-blocking inotify instance watching the path for IN_OPEN events.
    explicit OpenWatch(const QString& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~OpenWatch() { ::close(m_fd); }
    // The descriptor is non-blocking, so read returns at once, and more than zero bytes means at
    // least one open was queued since the watch began; reading also drains those events.
    bool opened()
    {
        // Aligned for inotify_event records, which read fills the buffer with.
        alignas(inotify_event) char buffer[4096];
        return ::read(m_fd, buffer, sizeof buffer) > 0;
    }

private:
    int m_fd;
};

} // namespace

using namespace Qt::StringLiterals;

// The phone settings window's working copy and its saving rules.
class TestPhoneSettingsEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<SmsServerSettings> m_settings;
    // Questions the editor asked during save, in order.
    QStringList m_asked;
    // Messages the editor showed during save, in order.
    QStringList m_told;

    // Each question is recorded and answered with answer, yes unless a test passes false; the
    // result is whatever the editor's save returns.
    bool save(PhoneSettingsEditor& editor, bool answer = true)
    {
        return editor.save(
                [this, answer](const QString& q) {
                    m_asked.append(q);
                    return answer;
                },
                [this](const QString& m) { m_told.append(m); });
    }

    IniFile file() const { return IniFile(m_settings->path()); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_settings = std::make_unique<SmsServerSettings>();
        m_asked.clear();
        m_told.clear();
    }

    void cleanup()
    {
        // The settings go before the home they were created in, the reverse of init.
        m_settings.reset();
        m_home.reset();
    }

    void opensWithTheDefaults()
    {
        PhoneSettingsEditor editor(*m_settings);
        editor.load();
        // Slot 2 was never stored, so every value here is a default, and the log paths sit in the
        // home with the slot number in their names.
        const SmsServerSettings::Modem& m = editor.modem(2);
        QCOMPARE(m.port, QStringLiteral("com1:"));
        QCOMPARE(m.connection, QStringLiteral("fbus"));
        QCOMPARE(m.pin, QStringLiteral("0968"));
        QVERIFY(!m.send && !m.receive && !m.useGammuLog);
        QCOMPARE(m.gammuLog, m_home->filePath(QStringLiteral("gammu2.txt")));
        QCOMPARE(m.sendLog, m_home->filePath(QStringLiteral("send2.txt")));
        QCOMPARE(m.receiveLog, m_home->filePath(QStringLiteral("receive2.txt")));
        QCOMPARE(editor.general().gatewayLog, m_home->filePath(QStringLiteral("gatelog.txt")));
        QVERIFY(editor.general().useGatewayLog);
        QCOMPARE(editor.general().smsNumber, QStringLiteral("1"));
        QCOMPARE(editor.general().smsSendingRetries, QStringLiteral("2"));
        QCOMPARE(editor.general().smsSendingTimeout, QStringLiteral("30"));
        QVERIFY(editor.specialCosts().isEmpty());
    }

    void savesExactlyTheKeys()
    {
        PhoneSettingsEditor editor(*m_settings);
        editor.load();
        editor.modem(1).connection = QStringLiteral("at115200");
        editor.modem(1).send = true;
        // Only slot 1 is switched on, so no shared-port question is asked.
        QVERIFY(save(editor));
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_settings->connection(1), QStringLiteral("at115200"));
        QVERIFY(m_settings->send(1));
        const QStringList modemKeys{u"Receive"_s, u"Send"_s,       u"Port"_s,          u"Connection"_s,
                                    u"PIN"_s,     u"UseSendLog"_s, u"UseReceiveLog"_s, u"ReceiveLog"_s,
                                    u"SendLog"_s, u"GammuLog"_s,   u"GammuLogLevel"_s, u"UseGammuLog"_s};
        // Keys are compared in order, so the order in which save writes them matters; both modem
        // sections get the same twelve keys though only slot 1 changed.
        QCOMPARE(file().keys(QStringLiteral("modem1")), modemKeys);
        QCOMPARE(file().keys(QStringLiteral("modem2")), modemKeys);
        QCOMPARE(file().keys(QStringLiteral("general")),
                 (QStringList{u"receivedir"_s, u"senddir"_s, u"UseGatewayLog"_s, u"GatewayLog"_s,
                              u"SMSNumber"_s, u"CollectSMS"_s, u"SMSSendingRetries"_s, u"SMSSendingTimeout"_s,
                              u"OtherSMSCost"_s, u"SMSCurrency"_s}));
    }

    void samePortQuestion_data()
    {
        QTest::addColumn<bool>("send2");
        QTest::addColumn<bool>("receive2");
        QTest::addColumn<QString>("port2");
        QTest::addColumn<bool>("asked");
        // Slot 1 sends on com3:; the question comes only when slot 2 is switched on and uses the
        // same port, and saving succeeds in every row because the answer is yes.
        QTest::newRow("sending and receiving slot share") << false << true << "com3:" << true;
        QTest::newRow("second slot off") << false << false << "com3:" << false;
        QTest::newRow("other port") << true << true << "com4:" << false;
    }

    void samePortQuestion()
    {
        QFETCH(bool, send2);
        QFETCH(bool, receive2);
        QFETCH(QString, port2);
        QFETCH(bool, asked);
        PhoneSettingsEditor editor(*m_settings);
        editor.load();
        editor.modem(1).port = QStringLiteral("com3:");
        editor.modem(1).send = true;
        editor.modem(2).port = port2;
        editor.modem(2).send = send2;
        editor.modem(2).receive = receive2;
        QCOMPARE(save(editor), true);
        QCOMPARE(m_asked, asked ? QStringList{QStringLiteral("当前串口设置给其他串口设置一样，是否继续 ?")}
                                : QStringList{});
    }

    void answeringNoWritesNothing()
    {
        PhoneSettingsEditor editor(*m_settings);
        editor.load();
        editor.modem(1).receive = true;
        editor.modem(2).send = true; // both on the default port
        // Answering no makes save return false before anything is written, so no file exists.
        QVERIFY(!save(editor, false));
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(!QFile::exists(m_settings->path()));
    }

    void removedSpecialNumberIsGoneAfterSaving()
    {
        for (int n = 1; n <= 3; ++n)
            m_settings->setSpecialCost(n, {QStringLiteral("1001%1").arg(n), QStringLiteral("0.%1").arg(n)});
        PhoneSettingsEditor editor(*m_settings);
        editor.load();
        QCOMPARE(editor.specialCosts().size(), 3);
        // Index 1 counts from zero and removes 10012; the two left move to positions 1 and 2 and
        // the third key is removed rather than left stale.
        editor.removeSpecialCosts({1});
        QVERIFY(save(editor));
        const auto stored = m_settings->specialCosts();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).number, QStringLiteral("10011"));
        QCOMPARE(stored.at(1).number, QStringLiteral("10013"));
        QVERIFY(!file().valueExists(QStringLiteral("general"), QStringLiteral("SpecialSMSNumber3")));
    }

    void specialListStopsAtTheFirstGap()
    {
        m_settings->setSpecialCost(1, {QStringLiteral("10010"), QStringLiteral("0.1")});
        m_settings->setSpecialCost(2, {QStringLiteral("10086"), QString()});
        m_settings->setSpecialCost(3, {QStringLiteral("10000"), QStringLiteral("0.3")});
        // The entry without a cost ends the list, so entry 3 is never read.
        QCOMPARE(m_settings->specialCosts().size(), 1);
    }

    void invalidCostKeepsTheWindowOpen_data()
    {
        QTest::addColumn<QString>("special");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("message");
        // The special cost is checked first; in the second row it is valid, the other cost is
        // rejected, and the message repeats the bad text.
        QTest::newRow("special cost") << "abc"
                                      << ""
                                      << "abc SMS cost is not valid";
        QTest::newRow("other cost") << "0.1"
                                    << "x1"
                                    << "x1 SMS cost is not valid";
    }

    void invalidCostKeepsTheWindowOpen()
    {
        QFETCH(QString, special);
        QFETCH(QString, other);
        QFETCH(QString, message);
        // The stored currency differs from the edited one, so an unchanged value shows the
        // currency step never ran.
        m_settings->setSmsCurrency(QStringLiteral("元"));
        m_settings->setSpecialCost(1, {QStringLiteral("10086"), special});
        PhoneSettingsEditor editor(*m_settings);
        editor.load();
        editor.modem(2).port = QStringLiteral("com5:");
        editor.general().smsNumber = QStringLiteral("3");
        editor.general().otherSmsCost = other;
        editor.general().smsCurrency = QStringLiteral("美元");
        QVERIFY(!save(editor));
        QCOMPARE(m_told, QStringList{message});
        // What came before the costs is written; the currency after them is not.
        QCOMPARE(m_settings->port(2), QStringLiteral("com5:"));
        QCOMPARE(m_settings->smsNumber(), 3);
        QCOMPARE(m_settings->smsCurrency(), QStringLiteral("元"));
    }

    void validCosts_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("valid");
        // Digits with at most one point, which may lead, are valid; a comma, a second point or
        // letters are not.
        QTest::newRow("integer") << "1" << true;
        QTest::newRow("decimal") << "0.15" << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("text") << "abc" << false;
        QTest::newRow("comma") << "0,1" << false;
        QTest::newRow("two points") << "1.2.3" << false;
    }

    void validCosts()
    {
        QFETCH(QString, cost);
        QFETCH(bool, valid);
        m_settings->setSpecialCost(1, {QStringLiteral("10086"), cost});
        PhoneSettingsEditor editor(*m_settings);
        editor.load();
        QCOMPARE(save(editor), valid);
    }

    void valueLists()
    {
        // Only textalldate is shown as full communication; an empty level and textall both show as
        // errors only.
        QCOMPARE(PhoneSettingsEditor::logLevelShown(QStringLiteral("textalldate")),
                 QStringLiteral("Full communication"));
        QCOMPARE(PhoneSettingsEditor::logLevelShown(QString()), QStringLiteral("Only errors"));
        QCOMPARE(PhoneSettingsEditor::logLevelShown(QStringLiteral("textall")),
                 QStringLiteral("Only errors"));
        // at19200 and blueat get different port labels, and irdaat gets none.
        QCOMPARE(PhoneSettingsEditor::portLabel(QStringLiteral("at19200")), QStringLiteral("串口："));
        QCOMPARE(PhoneSettingsEditor::portLabel(QStringLiteral("blueat")), QStringLiteral("设备地址："));
        QCOMPARE(PhoneSettingsEditor::portLabel(QStringLiteral("irdaat")), QString());
        // The current port leads the list, shown in upper case with its stored value unchanged,
        // followed by the devices found; a current port already among them is listed once.
        const auto ports =
                PhoneSettingsEditor::ports(QStringLiteral("com2:"), {QStringLiteral("/dev/ttyUSB0")});
        QCOMPARE(ports, (QList<PhoneSettingsEditor::Choice>{
                                {QStringLiteral("COM2:"), QStringLiteral("com2:")},
                                {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0")}}));
        QCOMPARE(PhoneSettingsEditor::ports(QStringLiteral("/dev/ttyUSB0"), {QStringLiteral("/dev/ttyUSB0")})
                         .size(),
                 1);
    }

    // A phone pass asks for a dozen settings; reading the file for each made a large
    // SmsServer.ini cost seconds per pass. It is read again only after a change.
    void settingsAreReadOnceAndAfterAChange()
    {
        // setPort returns true once the value is written to the file.
        QVERIFY(m_settings->setPort(1, QStringLiteral("com3:")));
        {
            // A file changed a moment ago is re-read until it settles; this one is old.
            QFile f(m_settings->path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        }
        // Reads the same file through a second settings object.
        SmsServerSettings engine(m_settings->path());
        // The watch starts after the second object is built, so only opens during the loop below
        // are counted.
        OpenWatch watch(m_settings->path());
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(engine.port(1), QStringLiteral("com3:"));
            engine.modem(2);
            engine.smsSendingRetries();
        }
        // None of the sixty reads in the loop opened the file.
        QVERIFY(!watch.opened());

        // After the first object writes a new port, the second one returns it.
        QVERIFY(m_settings->setPort(1, QStringLiteral("com4:")));
        QCOMPARE(engine.port(1), QStringLiteral("com4:"));
    }

    // A SmsServer.ini the program could not read is neither written nor reported as saved.
    void unusableFileIsNotSavedOver()
    {
        // The old settings object goes first, so the new one reads the file written next.
        m_settings.reset();
        // The file is larger than IniFile::maxFileSize by its two leading lines, so it cannot be
        // read.
        const QByteArray big = "[modem1]\nPIN=4321\n" + QByteArray(IniFile::maxFileSize, ';');
        m_home->writeFile(QStringLiteral("SmsServer.ini"), big);
        m_settings = std::make_unique<SmsServerSettings>();
        PhoneSettingsEditor editor(*m_settings);
        editor.load();
        QVERIFY(!save(editor));
        // The message shown is the settings object's problem text, and it names the file.
        QCOMPARE(m_told, QStringList{m_settings->problem()});
        QVERIFY(m_told.first().contains(QStringLiteral("SmsServer.ini")));
        // The file keeps its original size, so save did not write over it.
        QCOMPARE(QFileInfo(m_settings->path()).size(), big.size());
    }
};

QTEST_GUILESS_MAIN(TestPhoneSettingsEditor)
#include "tst_phonesettingseditor.moc"
