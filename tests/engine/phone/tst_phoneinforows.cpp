#include "DummyPhoneFolder.h"
#include "TestHome.h"
#include "engine/phone/EngineEventLog.h"
#include "engine/phone/PhoneConnections.h"
#include "engine/phone/PhoneInfoRows.h"
#include "engine/phone/SmsServerSettings.h"
#include "engine/phone/TGammuGSMDevice.h"

#include <QSignalSpy>
#include <QTest>

// The rows of the phone information window.
class TestPhoneInfoRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectedPhonesOnly()
    {
        TestHome home;
        DummyPhoneFolder phone;
        SmsServerSettings settings;
        settings.setReceive(2, true);
        settings.setPort(2, phone.path());
        settings.setConnection(2, QStringLiteral("none"));
        EngineEventLog log(settings);
        PhoneConnections connections(settings, log);
        QVERIFY(PhoneInfoRows::build(connections).isEmpty());

        QSignalSpy state(&connections, &PhoneConnections::slotStateChanged);
        connections.restartConnections();
        QVERIFY(state.wait(5000));
        const QString port = phone.path();
        QCOMPARE(PhoneInfoRows::build(connections),
                 (QList<PhoneInfoRows::Row>{
                         {port, QStringLiteral("手机型号"), QStringLiteral("Gammu Dummy")},
                         {port, QStringLiteral("序列号(IMEI)"), QStringLiteral("999999999999999")},
                         {port, QStringLiteral("固件版本"), QStringLiteral("1.42")}}));

        connections.endConnections();
        QVERIFY(PhoneInfoRows::build(connections).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPhoneInfoRows)
#include "tst_phoneinforows.moc"
