/*
 * Checks the rows PhoneInfoRows builds from PhoneConnections for the phone information window. The
 * setup is the same dummy folder and fault-injection plan as the connection tests, but on slot 2,
 * switched on for receiving only. Rows exist only while a phone is connected. A question the plan
 * leaves unanswered drops its row, or its part of one.
 */
#include "DummyPhoneFolder.h"
#include "FaultInjectingPhoneLibrary.h"
#include "TestHome.h"
#include "engine/phone/EngineEventLog.h"
#include "engine/phone/PhoneConnections.h"
#include "engine/phone/PhoneInfoRows.h"
#include "engine/phone/SmsServerSettings.h"
#include "engine/phone/TGSMModem.h"

#include <QSignalSpy>
#include <QTest>

// The rows of the phone information window.
class TestPhoneInfoRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DummyPhoneFolder> m_phone;
    std::unique_ptr<SmsServerSettings> m_settings;
    std::unique_ptr<EngineEventLog> m_log;
    std::shared_ptr<FaultInjectingPhoneLibrary::Plan> m_plan;
    std::unique_ptr<PhoneConnections> m_connections;

    // "parameter=value" of every row; each row names the port of slot 2.
    QStringList rows() const
    {
        QStringList shown;
        for (const PhoneInfoRows::Row& row : PhoneInfoRows::build(*m_connections)) {
            // The first row for any other device replaces the whole result with a marker naming
            // that device, so the comparison fails and shows it.
            if (row.device != m_phone->path())
                return {QStringLiteral("row of device ") + row.device};
            shown.append(row.parameter + QLatin1Char('=') + row.value);
        }
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_phone = std::make_unique<DummyPhoneFolder>();
        m_settings = std::make_unique<SmsServerSettings>();
        // Slot 2 is switched on for receiving only; rows() expects every row to name this slot's
        // port.
        m_settings->setReceive(2, true);
        m_settings->setPort(2, m_phone->path());
        m_settings->setConnection(2, QStringLiteral("none"));
        m_log = std::make_unique<EngineEventLog>(*m_settings);
        m_plan = std::make_shared<FaultInjectingPhoneLibrary::Plan>();
        m_connections = std::make_unique<PhoneConnections>(*m_settings, *m_log, [plan = m_plan](int n) {
            return std::make_unique<TGSMModem>(n, FaultInjectingPhoneLibrary::factory(plan));
        });
    }

    void cleanup()
    {
        m_connections.reset();
        m_log.reset();
        m_settings.reset();
        m_phone.reset();
        m_home.reset();
    }

    void connectedPhonesOnly()
    {
        // Before the restart and after endConnections there are no rows; in between, the dummy
        // phone gives model, IMEI and firmware.
        QVERIFY(rows().isEmpty());
        QSignalSpy state(m_connections.get(), &PhoneConnections::slotStateChanged);
        m_connections->restartConnections();
        QVERIFY(state.wait(5000));
        QCOMPARE(rows(), (QStringList{QStringLiteral("手机型号=Gammu Dummy"),
                                      QStringLiteral("序列号(IMEI)=999999999999999"),
                                      QStringLiteral("固件版本=1.42")}));
        m_connections->endConnections();
        QVERIFY(rows().isEmpty());
    }

    void unansweredQuestionsHaveNoRow_data()
    {
        QTest::addColumn<bool>("manufacturerUnknown");
        QTest::addColumn<bool>("modelUnknown");
        QTest::addColumn<double>("firmware");
        QTest::addColumn<QStringList>("expected");
        // Without a model answer the model row holds the manufacturer alone, and without a
        // manufacturer answer it goes altogether. The firmware double is shown with all its
        // digits.
        QTest::newRow("no model") << false << true << 1.42
                                  << QStringList{"手机型号=Gammu", "序列号(IMEI)=999999999999999",
                                                 "固件版本=1.42"};
        QTest::newRow("no manufacturer")
                << true << false << 1.42 << QStringList{"序列号(IMEI)=999999999999999", "固件版本=1.42"};
        QTest::newRow("every digit of the firmware")
                << false << false << 5.123456789
                << QStringList{"手机型号=Gammu Dummy", "序列号(IMEI)=999999999999999",
                               "固件版本=5.123456789"};
    }

    void unansweredQuestionsHaveNoRow()
    {
        QFETCH(bool, manufacturerUnknown);
        QFETCH(bool, modelUnknown);
        QFETCH(double, firmware);
        QFETCH(QStringList, expected);
        m_plan->manufacturerUnknown = manufacturerUnknown;
        m_plan->modelUnknown = modelUnknown;
        m_plan->firmware = firmware;
        QSignalSpy state(m_connections.get(), &PhoneConnections::slotStateChanged);
        m_connections->restartConnections();
        QVERIFY(state.wait(5000));
        QCOMPARE(rows(), expected);
    }
};

QTEST_GUILESS_MAIN(TestPhoneInfoRows)
#include "tst_phoneinforows.moc"
