/*
 * Checks that the phone information rows list only connected phones, one row per answered
 * question, each naming the dummy phone's port. Slot 2 is switched on for receiving, and each test
 * restarts the connections and waits for a state change before building the rows.
 */
#include "PhoneConnectionsFixture.h"
#include "phone/PhoneInfoRows.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The rows of the phone information window.
class TestPhoneInfoRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneConnectionsFixture> m_f;

    // "parameter=value" of every row; each row names the port of slot 2.
    QStringList rows() const
    {
        // Any row for another device turns the whole result into one marker entry, so the
        // comparison fails and shows that device.
        QStringList shown;
        for (const PhoneInfoRows::Row& row : PhoneInfoRows::build(*m_f->connections)) {
            if (row.device != m_f->phone->path())
                return {QStringLiteral("row of device ") + row.device};
            shown.append(row.parameter + QLatin1Char('=') + row.value);
        }
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<PhoneConnectionsFixture>(2);
        m_f->settings->setReceive(2, true);
    }

    void cleanup() { m_f.reset(); }

    void connectedPhonesOnly()
    {
        // No rows before the first connect, and none again once the connections end.
        QVERIFY(rows().isEmpty());
        QSignalSpy state(m_f->connections.get(), &PhoneConnections::slotStateChanged);
        m_f->connections->restartConnections();
        QVERIFY(state.wait(5000));
        QCOMPARE(rows(), (QStringList{QStringLiteral("手机型号=Gammu Dummy"),
                                      QStringLiteral("序列号(IMEI)=999999999999999"),
                                      QStringLiteral("固件版本=1.42")}));
        m_f->connections->endConnections();
        QVERIFY(rows().isEmpty());
    }

    void unansweredQuestionsHaveNoRow_data()
    {
        QTest::addColumn<bool>("manufacturerUnknown");
        QTest::addColumn<bool>("modelUnknown");
        QTest::addColumn<double>("firmware");
        QTest::addColumn<QStringList>("expected");
        // Without a model only the manufacturer name is shown, without a manufacturer the model
        // row is left out entirely, and the firmware keeps all nine decimals of 5.123456789.
        QTest::newRow("no model") << false << true << 1.42
                                  << QStringList{u"手机型号=Gammu"_s, u"序列号(IMEI)=999999999999999"_s,
                                                 u"固件版本=1.42"_s};
        QTest::newRow("no manufacturer")
                << true << false << 1.42
                << QStringList{u"序列号(IMEI)=999999999999999"_s, u"固件版本=1.42"_s};
        QTest::newRow("every digit of the firmware")
                << false << false << 5.123456789
                << QStringList{u"手机型号=Gammu Dummy"_s, u"序列号(IMEI)=999999999999999"_s,
                               u"固件版本=5.123456789"_s};
    }

    void unansweredQuestionsHaveNoRow()
    {
        QFETCH(bool, manufacturerUnknown);
        QFETCH(bool, modelUnknown);
        QFETCH(double, firmware);
        QFETCH(QStringList, expected);
        m_f->plan->manufacturerUnknown = manufacturerUnknown;
        m_f->plan->modelUnknown = modelUnknown;
        m_f->plan->firmware = firmware;
        QSignalSpy state(m_f->connections.get(), &PhoneConnections::slotStateChanged);
        m_f->connections->restartConnections();
        QVERIFY(state.wait(5000));
        QCOMPARE(rows(), expected);
    }
};

QTEST_GUILESS_MAIN(TestPhoneInfoRows)
#include "tst_phoneinforows.moc"
