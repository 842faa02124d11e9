/*
 * Drives the Gammu-backed phone layer against a DummyPhoneFolder. It checks connecting,
 * reconnecting through service(), sending with a log, splitting text into parts, reading and
 * deleting inbox files, and polling for new ones. Recorder captures every callback the layer
 * makes, namely connection states with their codes, security types and message announcements, so
 * each test can assert what was reported and how often. Each test builds its own folder and
 * library, and messages are read or sent only after startConnection() succeeds.
 */
#include "DummyPhoneFolder.h"
#include "phone/GammuPhoneLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The layer against the real libgammu, its dummy driver standing in for the phone.
class TestGammuPhoneLibrary : public QObject
{
    Q_OBJECT

    struct Recorder
    {
        QList<std::pair<bool, int>> states;
        QList<int> security;
        int messages = 0;

        // The three lambdas fill the state, security and message callbacks in that order. They
        // capture this, so the Recorder must outlive the library's use of them.
        PhoneLibrary::Callbacks callbacks()
        {
            return {[this](bool c, int r) {
                        states.append({c, r});
                    },
                    [this](int t) { security.append(t); }, [this] { ++messages; }};
        }
    };

    // Returns an empty string when the file cannot be opened.
    static QString readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private Q_SLOTS:
    void connectsAndAnswersInformation()
    {
        DummyPhoneFolder phone;
        GammuPhoneLibrary library;
        Recorder rec;
        QCOMPARE(library.startConnection(phone.params(), rec.callbacks()), PhoneResult::Ok);
        // Exactly one state report: connected, with code 1.
        QCOMPARE(rec.states, (QList<std::pair<bool, int>>{{true, 1}}));
        QVERIFY(rec.security.isEmpty()); // the dummy phone wants no code
        QCOMPARE(library.getManufacturer(), std::optional<QString>(QStringLiteral("Gammu")));
        QCOMPARE(library.getModelName(), std::optional<QString>(QStringLiteral("Dummy")));
        QCOMPARE(library.getImei(), std::optional<QString>(QStringLiteral("999999999999999")));
        QVERIFY(library.getFirmwareVersion().has_value());
        // The dummy driver reports the library's own version as firmware, cut to its first two
        // dot-separated sections and read as a number.
        QCOMPARE(*library.getFirmwareVersion(),
                 GammuPhoneLibrary::libraryVersion().section(u'.', 0, 1).toDouble());
        library.endConnection();
        // After endConnection, queries answer nothing and sends return NotConnected.
        QVERIFY(!library.getManufacturer());
        QCOMPARE(library.sendSmsMessage({}, 1), PhoneResult::NotConnected);
    }

    void missingFolderFailsToConnect()
    {
        QTemporaryDir dir;
        GammuPhoneLibrary library;
        Recorder rec;
        PhoneConnectionParams params;
        // The device path does not exist, so the open fails. The failure is reported once through
        // phoneState with the same code the call returns.
        params.device = dir.filePath(QStringLiteral("gone"));
        params.connection = QStringLiteral("none");
        params.model = QStringLiteral("dummy");
        const int result = library.startConnection(params, rec.callbacks());
        QVERIFY(result != PhoneResult::Ok);
        QCOMPARE(rec.states.size(), 1);
        QCOMPARE(rec.states.first().first, false);
        QCOMPARE(rec.states.first().second, result);
        // Reading while not connected yields no message.
        QVERIFY(!library.getNextSmsMessage(*std::make_unique<SmsMultiPart>(), true));
    }

    void phoneAttachedLaterIsReportedConnected()
    {
        QTemporaryDir dir;
        PhoneConnectionParams params;
        params.device = dir.filePath(QStringLiteral("phone"));
        params.connection = QStringLiteral("none");
        params.model = QStringLiteral("dummy");
        GammuPhoneLibrary library;
        // With a zero keep-alive interval, each service() call may retry the connection; the short
        // sleeps make sure time has moved on between calls.
        library.setKeepAliveInterval(0);
        Recorder rec;
        QVERIFY(library.startConnection(params, rec.callbacks()) != PhoneResult::Ok);
        QThread::msleep(2);
        library.service();
        QCOMPARE(rec.states.size(), 1); // still gone: no second report

        // Creating the folder with its inbox lets the next service() reconnect and report it.
        QVERIFY(QDir().mkpath(params.device + QStringLiteral("/sms/1")));
        QThread::msleep(2);
        library.service();
        QCOMPARE(rec.states.size(), 2);
        QCOMPARE(rec.states.last(), std::make_pair(true, int(PhoneResult::Ok)));
        QCOMPARE(library.getManufacturer(), std::optional<QString>(QStringLiteral("Gammu")));
    }

    void sendsThroughTheLibraryAndLogsIt()
    {
        DummyPhoneFolder phone;
        // The log sits outside the temporary folder, so it is removed by hand below.
        const QString log = phone.path() + QStringLiteral("/../gammu-send.log");
        GammuPhoneLibrary library;
        Recorder rec;
        QCOMPARE(library.startConnection(phone.params(log), rec.callbacks()), PhoneResult::Ok);
        SmsMultiPart parts =
                GammuPhoneLibrary::makeMultiPartSms(QStringLiteral("你好 Velmora"), SmsPartHeader::None);
        QCOMPARE(parts.count(), 1);
        // Parts come back without a recipient, so the number is set before sending.
        parts.parts[0].number = QStringLiteral("13912345678");
        QCOMPARE(library.sendSmsMessage(parts.parts[0], 5), PhoneResult::Ok);
        library.endConnection();
        const QString written = readFile(log);
        QFile::remove(log);
        // At textall, the log holds the recipient line, the Unicode coding and the Latin part of
        // the text.
        QVERIFY2(written.contains(QStringLiteral("Recipient number \"13912345678\"")), qPrintable(written));
        QVERIFY(written.contains(QStringLiteral("Unicode SMS")));
        QVERIFY(written.contains(QStringLiteral("Velmora")));
    }

    void splitsText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("udh");
        // A Unicode part holds 70 characters without a header and 67 with a concatenation header.
        // So 71 needs two parts either way, 134 fits in two concatenated parts, and 135 needs
        // three.
        QTest::newRow("one full part") << 70 << int(SmsPartHeader::None) << 1 << false;
        QTest::newRow("no header splits bare") << 71 << int(SmsPartHeader::None) << 2 << false;
        QTest::newRow("concatenated") << 71 << int(SmsPartHeader::Concatenation) << 2 << true;
        QTest::newRow("67 per concatenated part") << 134 << int(SmsPartHeader::Concatenation) << 2 << true;
        QTest::newRow("one past two parts") << 135 << int(SmsPartHeader::Concatenation) << 3 << true;
    }

    void splitsText()
    {
        QFETCH(int, length);
        QFETCH(int, header);
        QFETCH(int, parts);
        QFETCH(bool, udh);
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(u'短' + i % 7);
        const SmsMultiPart sms = GammuPhoneLibrary::makeMultiPartSms(text, SmsPartHeader(header));
        QCOMPARE(sms.count(), parts);
        QString joined;
        for (const SmsMessage& part : sms.parts) {
            joined += part.text;
            QCOMPARE(part.coding, SmsCoding::Unicode);
            QCOMPARE(part.messageClass, -1);
            // Header type 1 marks a part without a user data header; any other type means one was
            // added.
            QCOMPARE(part.header.type != 1, udh);
        }
        QCOMPARE(joined, text);
        if (udh)
            QCOMPARE(sms.parts.last().header.allParts, parts);
    }

    void readsAndDeletesInboxMessages()
    {
        DummyPhoneFolder phone;
        const QDateTime sent(QDate(2024, 3, 5), QTime(8, 7, 6));
        // The newline and mixed scripts check that the hex-coded text reads back unchanged.
        phone.putInbox(1, QStringLiteral("+8613912345678"), QStringLiteral("A\nB你好"), sent);
        // A status report in 8-bit coding is read back as its own kind.
        phone.putInbox(2, QStringLiteral("10086"), QStringLiteral("report"), sent,
                       QStringLiteral("Status_Report"), QStringLiteral("8bit"));
        GammuPhoneLibrary library;
        Recorder rec;
        QCOMPARE(library.startConnection(phone.params(), rec.callbacks()), PhoneResult::Ok);
        QCOMPARE(rec.messages, 1); // what waits at connecting is announced at once

        SmsMultiPart message;
        // start true begins at the first location, and false continues after the last one
        // returned; past the end the call returns false.
        QVERIFY(library.getNextSmsMessage(message, true));
        const SmsMessage first = message.parts.first();
        QCOMPARE(first.number, QStringLiteral("+8613912345678"));
        QCOMPARE(first.text, QStringLiteral("A\nB你好"));
        // A Deliver message in the inbox is marked as one that may be taken.
        QVERIFY(first.mayBeTaken);
        QCOMPARE(first.kind, SmsKind::Deliver);
        QCOMPARE(first.coding, SmsCoding::Unicode);
        QCOMPARE(first.dateTime.toText(), QStringLiteral("2024-03-05 08:07:06"));

        QVERIFY(library.getNextSmsMessage(message, false));
        const SmsMessage second = message.parts.first();
        QCOMPARE(second.kind, SmsKind::StatusReport);
        QVERIFY(!library.getNextSmsMessage(message, false));

        // Deleting removes file 1 from the folder, so a restarted scan finds only the report.
        QCOMPARE(library.deleteSmsMessage(first), PhoneResult::Ok);
        QCOMPARE(phone.inboxFiles(), QStringList{QStringLiteral("2")});
        QVERIFY(library.getNextSmsMessage(message, true));
        QCOMPARE(message.parts.first().kind, SmsKind::StatusReport);
    }

    void pollingAnnouncesNewMessages()
    {
        DummyPhoneFolder phone;
        GammuPhoneLibrary library;
        // With a zero poll interval, every service() call checks the inbox; the sleeps let the
        // clock move between calls.
        library.setPollInterval(0);
        Recorder rec;
        QCOMPARE(library.startConnection(phone.params(), rec.callbacks()), PhoneResult::Ok);
        library.service();
        // An empty inbox announces nothing.
        QCOMPARE(rec.messages, 0);
        phone.putInbox(1, QStringLiteral("10086"), QStringLiteral("hi"),
                       QDateTime(QDate(2024, 1, 1), QTime()));
        QThread::msleep(2);
        library.service();
        QCOMPARE(rec.messages, 1);
        // Still there and nothing new: not announced again.
        QThread::msleep(2);
        library.service();
        QCOMPARE(rec.messages, 1);
    }

    void versionCheckAgreesWithBuild()
    {
        // The linked libgammu must be the version the build used, and then no mismatch message is
        // produced.
        QCOMPARE(GammuPhoneLibrary::libraryVersion(), GammuPhoneLibrary::buildVersion());
        QVERIFY(GammuPhoneLibrary::versionMismatchMessage().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGammuPhoneLibrary)
#include "tst_gammuphonelibrary.moc"
