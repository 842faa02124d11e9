/*
 * Drives PhoneConnections against a scripted dummy phone whose behaviour each test sets through
 * the fixture's plan: connecting, sending, dropping, PIN entry and refusal, a refused device and
 * the library log fallback. Most tests restart, wait for a slot state change and settle slot 1's
 * worker before reading the event log, the status text and the slot flags. The plan is shared with
 * the worker thread, so a field changed while connected is set under its mutex. The static
 * port-to-parameters mapping is checked on its own, with no connection.
 */
#include "PhoneConnectionsFixture.h"
#include "phone/PhoneSlot.h"
#include "phone/SmsSplitter.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Restarting connections, the phone-state and security callbacks and the PIN rules,
// with the dummy phone behind a layer that can ask for a PIN, refuse it, fail and drop.
class TestPhoneConnections : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneConnectionsFixture> m_f;

    // Texts of the engine event log in row order, so tests can compare whole sequences or count
    // one message.
    QStringList events() const
    {
        QStringList texts;
        for (const EngineEventLog::Row& row : m_f->log->rows())
            texts.append(row.text);
        return texts;
    }

    // Restarts and waits until the phone of slot 1 answered and the slot is idle.
    void restartAndSettle()
    {
        // The spy exists before the restart so a state change emitted during restartConnections is
        // not missed; the wait fails the test after five seconds without one.
        QSignalSpy state(m_f->connections.get(), &PhoneConnections::slotStateChanged);
        m_f->connections->restartConnections();
        QVERIFY(state.wait(5000));
        settle();
    }

    // Waits for slot 1's worker and delivers queued events twice, so work started by the signals
    // of the first round is also finished before the test reads any state.
    void settle()
    {
        m_f->connections->slot(1)->waitForWorker();
        QCoreApplication::processEvents();
        m_f->connections->slot(1)->waitForWorker();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<PhoneConnectionsFixture>(1);
        m_f->settings->setSend(1, true);
    }

    void cleanup() { m_f.reset(); }

    void restartConnectsASwitchedOnSlot()
    {
        QSignalSpy status(m_f->connections.get(), &PhoneConnections::statusTextChanged);
        QSignalSpy restarted(m_f->connections.get(), &PhoneConnections::connectionsRestarted);
        restartAndSettle();
        QCOMPARE(restarted.count(), 1);
        // A successful connect logs exactly two rows, the start and then the model with the IMEI,
        // and the first row's caption is the dummy phone's port path.
        QCOMPARE(events(), (QStringList{QStringLiteral("开始连接"),
                                        QStringLiteral("连接到 Gammu Dummy IMEI是： 999999999999999")}));
        QCOMPARE(m_f->log->rows().first().caption, m_f->phone->path());
        QCOMPARE(m_f->connections->statusText(), QStringLiteral("Gammu Dummy"));
        PhoneSlot* slot = m_f->connections->slot(1);
        QVERIFY(slot->inUse());
        QVERIFY(slot->connected());
        // Slot 2 is never switched on, so it stays unused.
        QVERIFY(!m_f->connections->slot(2)->inUse());
        QCOMPARE(m_f->connections->sendingDevice(), slot);

        // Sending through the slot the send pass picks.
        SmsMultiPart parts = PhoneSlot::makeMultiPartSms(QStringLiteral("hi"), SmsPartHeader::None);
        parts.parts[0].number = QStringLiteral("10086");
        int result = 0;
        // Sending runs on its own thread and the ten-second wait bounds it, so a hung send fails
        // the test instead of blocking it.
        std::unique_ptr<QThread> sender(QThread::create(
                [&] { result = m_f->connections->sendingDevice()->sendSmsMessage(parts.parts[0], 5); }));
        sender->start();
        QVERIFY(sender->wait(10000));
        QCOMPARE(result, PhoneResult::Ok);
    }

    void phoneWithoutModelNameIsJustConnected()
    {
        // Without a model name the status and the log fall back to generic connected texts, yet
        // the slot still counts as connected.
        m_f->plan->modelUnknown = true;
        restartAndSettle();
        QCOMPARE(m_f->connections->statusText(), QStringLiteral("手机连接成功"));
        QCOMPARE(events().last(), QStringLiteral("手机已连接"));
        QVERIFY(m_f->connections->slot(1)->connected());
    }

    void failedSendKeepsThePhoneConnected()
    {
        // Each send on the dummy returns Unknown; the test expects exactly one attempt and the
        // slot to stay the sending device afterwards.
        m_f->plan->sendResult = PhoneResult::Unknown;
        restartAndSettle();
        SmsMultiPart parts = SmsSplitter::split(QStringLiteral("hi"), 1, QStringLiteral("10086"));
        int result = 0;
        std::unique_ptr<QThread> sender(QThread::create(
                [&] { result = m_f->connections->sendingDevice()->sendSmsMessage(parts.parts.first(), 5); }));
        sender->start();
        QVERIFY(sender->wait(10000));
        QCOMPARE(result, PhoneResult::Unknown);
        QCOMPARE(m_f->plan->sendCalls, 1);
        settle();
        QCOMPARE(m_f->connections->sendingDevice(), m_f->connections->slot(1));
    }

    void restartWithSlotSwitchedOffOnlyEndsIt()
    {
        restartAndSettle();
        // Switching the slot off and restarting only ends its connection: exactly one row is
        // appended and nothing is reconnected.
        m_f->settings->setSend(1, false);
        // Rows logged before this point are left out of the comparison below.
        const int before = m_f->log->rowCount();
        m_f->connections->restartConnections();
        settle();
        QCOMPARE(events().mid(before), QStringList{QStringLiteral("中断连接")});
        QCOMPARE(m_f->connections->statusText(), QStringLiteral("手机发送"));
        QVERIFY(!m_f->connections->slot(1)->inUse());
        QVERIFY(!m_f->connections->slot(1)->connected());
        QCOMPARE(m_f->connections->sendingDevice(), nullptr);
    }

    // A PIN of five digits is entered as its first four and one of four as it is; a shorter or
    // empty PIN is not entered and a length message is logged instead.
    void pinRules_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QStringList>("entered");
        QTest::addColumn<QString>("event");
        QTest::newRow("five digits enter four") << u"12345"_s << QStringList{u"1234"_s} << u"Entering PIN"_s;
        QTest::newRow("four digits") << u"1234"_s << QStringList{u"1234"_s} << u"Entering PIN"_s;
        QTest::newRow("two digits") << "12" << QStringList{} << "PIN长度小于4位，无法输入";
        QTest::newRow("empty") << "" << QStringList{} << "PIN长度小于4位，无法输入";
    }

    void pinRules()
    {
        QFETCH(QString, pin);
        QFETCH(QStringList, entered);
        QFETCH(QString, event);
        m_f->settings->setPin(1, pin);
        m_f->plan->securityType = 2;
        // Only 1234 is accepted by the dummy, so the five-digit row passes only because 12345 is
        // cut to 1234.
        m_f->plan->acceptedPins = {QStringLiteral("1234")};
        QSignalSpy pinEntered(m_f->connections.get(), &PhoneConnections::pinEntered);
        restartAndSettle();
        // pinEntered may arrive after settling, so the count is polled until it reaches one.
        QTRY_COMPARE(pinEntered.count(), 1);
        // Argument 1 is true only when a PIN was entered and accepted.
        QCOMPARE(pinEntered.first().at(1).toBool(), !entered.isEmpty());
        QCOMPARE(m_f->plan->enteredPins, entered);
        QVERIFY(events().contains(event));
        QVERIFY(!events().contains(QStringLiteral("输入的Pin错误")));
        // Neither a too-short nor an accepted PIN is removed from the settings; only a refused one
        // is.
        QCOMPARE(m_f->settings->pin(1), pin);
    }

    void refusedPinIsForgottenAndTheDefaultTriedNext()
    {
        // 5555 is refused and 0968 accepted: the first restart logs one wrong-PIN row and removes
        // the PIN key of modem1 from the file, and the second restart, with no PIN stored, enters
        // the default 0968 and succeeds.
        m_f->settings->setPin(1, QStringLiteral("5555"));
        m_f->plan->securityType = 2;
        m_f->plan->acceptedPins = {QStringLiteral("0968")};
        QSignalSpy pinEntered(m_f->connections.get(), &PhoneConnections::pinEntered);
        restartAndSettle();
        QTRY_COMPARE(pinEntered.count(), 1);
        QCOMPARE(pinEntered.first().at(1).toBool(), false);
        QCOMPARE(events().count(QStringLiteral("输入的Pin错误")), 1);
        QVERIFY(!IniFile(m_f->settings->path()).valueExists(QStringLiteral("modem1"), QStringLiteral("PIN")));

        restartAndSettle();
        QTRY_COMPARE(pinEntered.count(), 2);
        QCOMPARE(pinEntered.last().at(1).toBool(), true);
        QCOMPARE(m_f->plan->enteredPins, (QStringList{QStringLiteral("5555"), QStringLiteral("0968")}));
        QCOMPARE(events().count(QStringLiteral("输入的Pin错误")), 1);
    }

    void unknownSecurityStateIsLogged()
    {
        // With this plan value the security state is logged exactly once and slot 1 records that
        // it was logged.
        m_f->plan->securityType = 0;
        restartAndSettle();
        QCOMPARE(events().count(QStringLiteral("未知状态，可能手机不支持")), 1);
        QVERIFY(m_f->connections->slot(1)->unknownSecurityLogged());
    }

    void droppedPhoneStaysInUseButIsNotUsedForSending()
    {
        restartAndSettle();
        QSignalSpy state(m_f->connections.get(), &PhoneConnections::slotStateChanged);
        {
            // The plan is read by the worker thread, so the flag is set under its mutex.
            QMutexLocker lock(&m_f->plan->mutex);
            m_f->plan->dropConnection = true;
        }
        QVERIFY(state.wait(5000));
        QCOMPARE(m_f->connections->statusText(), QStringLiteral("手机连接断开"));
        QCOMPARE(events().last(), QStringLiteral("该设备无连接"));
        // After the drop the slot stays in use but is no longer connected, and no sending device
        // is offered.
        QVERIFY(m_f->connections->slot(1)->inUse());
        QVERIFY(!m_f->connections->slot(1)->connected());
        QCOMPARE(m_f->connections->sendingDevice(), nullptr);
        QCOMPARE(events().count(QStringLiteral("开始连接")), 1); // no reconnecting by itself
    }

    void refusedDeviceTellsHowToGetPermission()
    {
        // A refused open logs three rows: the start, the no-connection row, and one naming the
        // dialout group and the phone's port path.
        m_f->plan->connectResult = PhoneResult::NoPermission;
        restartAndSettle();
        QCOMPARE(m_f->connections->statusText(), QStringLiteral("手机连接断开"));
        const QStringList texts = events();
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(1), QStringLiteral("该设备无连接"));
        QVERIFY(texts.at(2).contains(QStringLiteral("dialout")));
        QVERIFY(texts.at(2).contains(m_f->phone->path()));
    }

    void libraryLogFallsBackToDefaultThenToNone()
    {
        // The log path points into a directory that does not exist, so the connection falls back
        // to gammu1.txt in the home, logs that at row 1 and stores the new path in the settings.
        m_f->settings->setUseGammuLog(1, true);
        m_f->settings->setGammuLogLevel(1, QStringLiteral("textall"));
        m_f->settings->setGammuLog(1, m_f->home->filePath(QStringLiteral("missing/gammu.txt")));
        restartAndSettle();
        QCOMPARE(events().at(1), QStringLiteral("重新为缺省的设备设置连接日志"));
        QCOMPARE(m_f->settings->gammuLog(1), m_f->home->filePath(QStringLiteral("gammu1.txt")));
        QVERIFY(m_f->connections->slot(1)->connected());
        // The connection is ended and the worker awaited so the library has finished writing
        // before the log is read.
        m_f->connections->endConnections();
        m_f->connections->slot(1)->waitForWorker();
        QFile log(m_f->home->filePath(QStringLiteral("gammu1.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("dummy"));
        log.close();

        // A directory now takes the default log's name, so neither path is writable; the failure
        // is logged and the phone still connects.
        log.remove();
        QDir(m_f->home->path()).mkdir(QStringLiteral("gammu1.txt"));
        m_f->settings->setGammuLog(1, m_f->home->filePath(QStringLiteral("missing/gammu.txt")));
        restartAndSettle();
        QVERIFY(events().contains(QStringLiteral("无法写到设备连接日志文件中")));
        QVERIFY(m_f->connections->slot(1)->connected());
    }

    void connectionParamsMapPorts_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("model");
        // com1: and COM10: map to /dev/ttyS0 and /dev/ttyS9 whatever their case, com11: is kept as
        // a name, USB devices and Bluetooth addresses pass through, and the none connection gets
        // the dummy model.
        QTest::newRow("com1") << "com1:"
                              << "at115200"
                              << "/dev/ttyS0"
                              << "";
        QTest::newRow("COM10") << "COM10:"
                               << "fbus"
                               << "/dev/ttyS9"
                               << "";
        QTest::newRow("com11 is a name") << "com11:"
                                         << "fbus"
                                         << "com11:"
                                         << "";
        QTest::newRow("usb") << "/dev/ttyUSB0"
                             << "at19200"
                             << "/dev/ttyUSB0"
                             << "";
        QTest::newRow("bluetooth address") << "00:11:22:33:44:55"
                                           << "blueat"
                                           << "00:11:22:33:44:55"
                                           << "";
        QTest::newRow("dummy folder") << "/tmp/phone"
                                      << "none"
                                      << "/tmp/phone"
                                      << "dummy";
    }

    void connectionParamsMapPorts()
    {
        QFETCH(QString, port);
        QFETCH(QString, connection);
        QFETCH(QString, device);
        QFETCH(QString, model);
        // connectionParams is static and gives the connection name back unchanged in every row.
        const PhoneConnectionParams params = PhoneConnections::connectionParams(port, connection);
        QCOMPARE(params.device, device);
        QCOMPARE(params.connection, connection);
        QCOMPARE(params.model, model);
    }
};

QTEST_GUILESS_MAIN(TestPhoneConnections)
#include "tst_phoneconnections.moc"
