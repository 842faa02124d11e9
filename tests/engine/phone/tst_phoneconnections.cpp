/*
 * Drives PhoneConnections against a dummy phone folder in slot 1. Every modem is built through
 * FaultInjectingPhoneLibrary, so one shared Plan can script the model answer, send results, PIN
 * prompts, refused and dropped connections and library logging. init gives each test a fresh home,
 * phone folder, settings, event log, plan and connections, and cleanup destroys them again. A test
 * sets the plan or settings, restarts the connections, waits for slotStateChanged and lets the
 * slot's worker settle. It then compares the logged texts, the status text and the slot flags.
 */
#include "DummyPhoneFolder.h"
#include "FaultInjectingPhoneLibrary.h"
#include "TestHome.h"
#include "engine/phone/EngineEventLog.h"
#include "engine/phone/PhoneConnections.h"
#include "engine/phone/SmsServerSettings.h"
#include "engine/phone/SmsSplitter.h"
#include "engine/phone/TGSMModem.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

// Restarting connections, the phone-state and security callbacks and the PIN rules,
// with the dummy phone behind a layer that can ask for a PIN, refuse it, fail and drop.
class TestPhoneConnections : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DummyPhoneFolder> m_phone;
    std::unique_ptr<SmsServerSettings> m_settings;
    std::unique_ptr<EngineEventLog> m_log;
    // Shared with the factory lambda in init, so every modem built later uses the same plan that
    // the test fills in and inspects.
    std::shared_ptr<FaultInjectingPhoneLibrary::Plan> m_plan;
    std::unique_ptr<PhoneConnections> m_connections;

    // Only the text of each log row, in logging order; the caption is checked on its own.
    QStringList events() const
    {
        QStringList texts;
        for (const EngineEventLog::Row& row : m_log->rows())
            texts.append(row.text);
        return texts;
    }

    // Restarts and waits until the phone of slot 1 answered and the slot is idle.
    void restartAndSettle()
    {
        // The spy exists before the restart, so a state change emitted early is still counted; no
        // change within 5 s fails the test.
        QSignalSpy state(m_connections.get(), &PhoneConnections::slotStateChanged);
        m_connections->restartConnections();
        QVERIFY(state.wait(5000));
        settle();
    }

    void settle()
    {
        // Waiting for the worker and delivering events alternate twice. A result the worker posts
        // back, and any work its delivery starts, are then both through before the test looks at
        // the slot or the log.
        m_connections->slot(1)->waitForWorker();
        QCoreApplication::processEvents();
        m_connections->slot(1)->waitForWorker();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_phone = std::make_unique<DummyPhoneFolder>();
        m_settings = std::make_unique<SmsServerSettings>();
        // Only slot 1 is switched on. Its port is the dummy folder and its connection none, a pair
        // that connectionParams maps to the dummy model (see the last row of
        // connectionParamsMapPorts_data).
        m_settings->setSend(1, true);
        m_settings->setPort(1, m_phone->path());
        m_settings->setConnection(1, QStringLiteral("none"));
        m_log = std::make_unique<EngineEventLog>(*m_settings);
        m_plan = std::make_shared<FaultInjectingPhoneLibrary::Plan>();
        // Each slot number n gets a TGSMModem whose library calls go through the fault layer
        // reading m_plan.
        m_connections = std::make_unique<PhoneConnections>(*m_settings, *m_log, [plan = m_plan](int n) {
            return std::make_unique<TGSMModem>(n, FaultInjectingPhoneLibrary::factory(plan));
        });
    }

    void cleanup()
    {
        // The connections are built from settings and log, so they are reset before them; the rest
        // follow in reverse order of creation.
        m_connections.reset();
        m_log.reset();
        m_settings.reset();
        m_phone.reset();
        m_home.reset();
    }

    void restartConnectsASwitchedOnSlot()
    {
        QSignalSpy status(m_connections.get(), &PhoneConnections::statusTextChanged);
        QSignalSpy restarted(m_connections.get(), &PhoneConnections::connectionsRestarted);
        restartAndSettle();
        QCOMPARE(restarted.count(), 1);
        // Exactly two events: the start of connecting, and the connection line naming the dummy
        // model and its IMEI.
        QCOMPARE(events(), (QStringList{QStringLiteral("开始连接"),
                                        QStringLiteral("连接到 Gammu Dummy IMEI是： 999999999999999")}));
        // The caption of the first log row is the slot's port.
        QCOMPARE(m_log->rows().first().caption, m_phone->path());
        QCOMPARE(m_connections->statusText(), QStringLiteral("Gammu Dummy"));
        TGammuGSMDevice* slot = m_connections->slot(1);
        QVERIFY(slot->inUse());
        QVERIFY(slot->connected());
        QVERIFY(!m_connections->slot(2)->inUse());
        QCOMPARE(m_connections->sendingDevice(), slot);

        // Sending through the slot the send pass picks.
        SmsMultiPart parts = TGammuGSMDevice::makeMultiPartSms(QStringLiteral("hi"), SmsPartHeader::None);
        parts.parts[0].number = QStringLiteral("10086");
        int result = 0;
        // The send runs on a separate thread while this one waits up to 10 s for it to finish.
        std::unique_ptr<QThread> sender(QThread::create(
                [&] { result = m_connections->sendingDevice()->sendSmsMessage(parts.parts[0], 5); }));
        sender->start();
        QVERIFY(sender->wait(10000));
        QCOMPARE(result, PhoneResult::Ok);
    }

    void phoneWithoutModelNameIsJustConnected()
    {
        // When the model question gets no answer, the status falls back to the plain connected
        // text instead of a model name.
        m_plan->modelUnknown = true;
        restartAndSettle();
        QCOMPARE(m_connections->statusText(), QStringLiteral("手机连接成功"));
        QCOMPARE(events().last(), QStringLiteral("手机已连接"));
        QVERIFY(m_connections->slot(1)->connected());
    }

    void failedSendKeepsThePhoneConnected()
    {
        m_plan->sendResult = PhoneResult::Unknown;
        restartAndSettle();
        SmsMultiPart parts = SmsSplitter::split(QStringLiteral("hi"), 1, QStringLiteral("10086"));
        int result = 0;
        std::unique_ptr<QThread> sender(QThread::create(
                [&] { result = m_connections->sendingDevice()->sendSmsMessage(parts.parts.first(), 5); }));
        sender->start();
        QVERIFY(sender->wait(10000));
        QCOMPARE(result, PhoneResult::Unknown);
        // A single library call: the failed send is not retried.
        QCOMPARE(m_plan->sendCalls, 1);
        settle();
        // Once the worker has settled, slot 1 is still the sending device, so a failed send does
        // not take the phone out of use.
        QCOMPARE(m_connections->sendingDevice(), m_connections->slot(1));
    }

    void restartWithSlotSwitchedOffOnlyEndsIt()
    {
        restartAndSettle();
        // Switching sending off before the restart makes the restart only end slot 1's connection.
        m_settings->setSend(1, false);
        // Rows before this index came from the first restart; mid(before) keeps only those from
        // the second.
        const int before = m_log->rowCount();
        m_connections->restartConnections();
        settle();
        QCOMPARE(events().mid(before), QStringList{QStringLiteral("中断连接")});
        QCOMPARE(m_connections->statusText(), QStringLiteral("手机发送"));
        QVERIFY(!m_connections->slot(1)->inUse());
        QVERIFY(!m_connections->slot(1)->connected());
        QCOMPARE(m_connections->sendingDevice(), nullptr);
    }

    void pinRules_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QStringList>("entered");
        QTest::addColumn<QString>("event");
        // The rows cover a longer PIN cut to its first four digits, an exact four-digit PIN, and
        // too-short PINs that are never sent to the phone.
        QTest::newRow("five digits enter four") << "12345" << QStringList{"1234"} << "Entering PIN";
        QTest::newRow("four digits") << "1234" << QStringList{"1234"} << "Entering PIN";
        QTest::newRow("two digits") << "12" << QStringList{} << "PIN长度小于4位，无法输入";
        QTest::newRow("empty") << "" << QStringList{} << "PIN长度小于4位，无法输入";
    }

    void pinRules()
    {
        QFETCH(QString, pin);
        QFETCH(QStringList, entered);
        QFETCH(QString, event);
        m_settings->setPin(1, pin);
        m_plan->securityType = 2;
        m_plan->acceptedPins = {QStringLiteral("1234")};
        QSignalSpy pinEntered(m_connections.get(), &PhoneConnections::pinEntered);
        restartAndSettle();
        QTRY_COMPARE(pinEntered.count(), 1);
        // The signal's second argument says whether a PIN went to the phone; it is false for the
        // two short rows.
        QCOMPARE(pinEntered.first().at(1).toBool(), !entered.isEmpty());
        QCOMPARE(m_plan->enteredPins, entered);
        QVERIFY(events().contains(event));
        QVERIFY(!events().contains(QStringLiteral("输入的Pin错误")));
        // The stored PIN stays as configured, even the five-digit one that was cut when entered.
        QCOMPARE(m_settings->pin(1), pin);
    }

    void refusedPinIsForgottenAndTheDefaultTriedNext()
    {
        m_settings->setPin(1, QStringLiteral("5555"));
        m_plan->securityType = 2;
        m_plan->acceptedPins = {QStringLiteral("0968")};
        QSignalSpy pinEntered(m_connections.get(), &PhoneConnections::pinEntered);
        restartAndSettle();
        QTRY_COMPARE(pinEntered.count(), 1);
        QCOMPARE(pinEntered.first().at(1).toBool(), false);
        QCOMPARE(events().count(QStringLiteral("输入的Pin错误")), 1);
        // The refused PIN's key is removed from the modem1 section of the settings file, not left
        // behind with an old value.
        QVERIFY(!IniFile(m_settings->path()).valueExists(QStringLiteral("modem1"), QStringLiteral("PIN")));

        // With no stored PIN, the second restart enters 0968, which the plan accepts, and no
        // second refusal is logged.
        restartAndSettle();
        QTRY_COMPARE(pinEntered.count(), 2);
        QCOMPARE(pinEntered.last().at(1).toBool(), true);
        QCOMPARE(m_plan->enteredPins, (QStringList{QStringLiteral("5555"), QStringLiteral("0968")}));
        QCOMPARE(events().count(QStringLiteral("输入的Pin错误")), 1);
    }

    void unknownSecurityStateIsLogged()
    {
        m_plan->securityType = 0;
        restartAndSettle();
        QCOMPARE(events().count(QStringLiteral("未知状态，可能手机不支持")), 1);
        // The state is logged once, and the slot's flag records that it was.
        QVERIFY(m_connections->slot(1)->unknownSecurityLogged());
    }

    void droppedPhoneStaysInUseButIsNotUsedForSending()
    {
        restartAndSettle();
        QSignalSpy state(m_connections.get(), &PhoneConnections::slotStateChanged);
        {
            // Set under the plan's mutex, because the connected slot's worker may be reading the
            // plan at the same moment.
            QMutexLocker lock(&m_plan->mutex);
            m_plan->dropConnection = true;
        }
        // The drop is noticed without any call from the test; the spy waits up to 5 s for the
        // resulting state change.
        QVERIFY(state.wait(5000));
        QCOMPARE(m_connections->statusText(), QStringLiteral("手机连接断开"));
        QCOMPARE(events().last(), QStringLiteral("该设备无连接"));
        QVERIFY(m_connections->slot(1)->inUse());
        QVERIFY(!m_connections->slot(1)->connected());
        QCOMPARE(m_connections->sendingDevice(), nullptr);
        QCOMPARE(events().count(QStringLiteral("开始连接")), 1); // no reconnecting by itself
    }

    void refusedDeviceTellsHowToGetPermission()
    {
        m_plan->connectResult = PhoneResult::NoPermission;
        restartAndSettle();
        QCOMPARE(m_connections->statusText(), QStringLiteral("手机连接断开"));
        const QStringList texts = events();
        // Three events: the start, the no-connection line, and a hint that names the dialout group
        // and the port.
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(1), QStringLiteral("该设备无连接"));
        QVERIFY(texts.at(2).contains(QStringLiteral("dialout")));
        QVERIFY(texts.at(2).contains(m_phone->path()));
    }

    // First the log path points into a missing folder. The slot falls back to gammu1.txt in the
    // home, stores that path and writes the library log there. Then a directory named gammu1.txt
    // blocks the fallback as well; that is logged, and the phone still connects.
    void libraryLogFallsBackToDefaultThenToNone()
    {
        m_settings->setUseGammuLog(1, true);
        m_settings->setGammuLogLevel(1, QStringLiteral("textall"));
        m_settings->setGammuLog(1, m_home->filePath(QStringLiteral("missing/gammu.txt")));
        restartAndSettle();
        QCOMPARE(events().at(1), QStringLiteral("重新为缺省的设备设置连接日志"));
        QCOMPARE(m_settings->gammuLog(1), m_home->filePath(QStringLiteral("gammu1.txt")));
        QVERIFY(m_connections->slot(1)->connected());
        m_connections->endConnections();
        // The connection is ended and the worker waited for before the file is read, so the log
        // holds what the library wrote.
        m_connections->slot(1)->waitForWorker();
        QFile log(m_home->filePath(QStringLiteral("gammu1.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("dummy"));
        log.close();

        log.remove();
        QDir(m_home->path()).mkdir(QStringLiteral("gammu1.txt"));
        m_settings->setGammuLog(1, m_home->filePath(QStringLiteral("missing/gammu.txt")));
        restartAndSettle();
        QVERIFY(events().contains(QStringLiteral("无法写到设备连接日志文件中")));
        QVERIFY(m_connections->slot(1)->connected());
    }

    void connectionParamsMapPorts_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("model");
        // COM1: to COM10: map to /dev/ttyS0 to /dev/ttyS9 whatever their case. com11: stays as a
        // name, other ports pass through unchanged, and only the none connection gets the dummy
        // model.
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
        const PhoneConnectionParams params = PhoneConnections::connectionParams(port, connection);
        QCOMPARE(params.device, device);
        QCOMPARE(params.connection, connection);
        QCOMPARE(params.model, model);
    }
};

QTEST_GUILESS_MAIN(TestPhoneConnections)
#include "tst_phoneconnections.moc"
