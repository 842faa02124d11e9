/*
 * Checks what PhoneSlotSession::connect reports for modem 2 when the phone connects, asks for a
 * PIN, or refuses access. Each row writes the port, connection and PIN into a fresh program home
 * and makes the fault plan return the given connect result and security type. It then compares the
 * returned text and checks whether the PIN key survived in the settings file.
 */
#include "DummyPhoneFolder.h"
#include "FaultInjectingPhoneLibrary.h"
#include "TestHome.h"
#include "phone/PhoneSlot.h"
#include "phone/PhoneSlotSession.h"
#include "util/IniFile.h"

#include <QTest>

// A slot connected for one job, and what it tells when the phone cannot be used.
class TestPhoneSlotSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectTellsWhatWentWrong_data()
    {
        QTest::addColumn<int>("connectResult");
        QTest::addColumn<int>("securityType");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("pinKept");
        QTest::newRow("connected") << 1 << -1 << "1234"
                                   << "" << true;
        QTest::newRow("PIN accepted") << 1 << 2 << "12345"
                                      << "" << true;
        // A refused PIN is removed from the settings, while one too short to try is kept. An empty
        // problem means connect must return an empty text.
        QTest::newRow("PIN refused") << 1 << 2 << "5555"
                                     << "the phone refused the PIN in [modem2] PIN" << false;
        QTest::newRow("PIN too short") << 1 << 2 << "12"
                                       << "[modem2] PIN has fewer than 4 characters" << true;
        QTest::newRow("no permission") << 6 << -1 << "1234"
                                       << "dialout" << true;
    }

    void connectTellsWhatWentWrong()
    {
        QFETCH(int, connectResult);
        QFETCH(int, securityType);
        QFETCH(QString, pin);
        QFETCH(QString, problem);
        QFETCH(bool, pinKept);
        TestHome home;
        DummyPhoneFolder phone;
        {
            SmsServerSettings settings;
            settings.setPort(2, phone.path());
            settings.setConnection(2, QStringLiteral("none"));
            settings.setPin(2, pin);
        }
        auto plan = std::make_shared<FaultInjectingPhoneLibrary::Plan>();
        plan->connectResult = connectResult;
        plan->securityType = securityType;
        plan->acceptedPins = {QStringLiteral("1234")};
        // The session builds its slot through this factory from the slot number, which is how the
        // plan reaches it.
        PhoneSlotSession session(2, [plan](int n) {
            return std::make_unique<PhoneSlot>(n, FaultInjectingPhoneLibrary::factory(plan));
        });
        const QString said = session.connect(10);
        if (problem.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.contains(problem), qPrintable(said));
        QCOMPARE(IniFile(session.settings().path())
                         .valueExists(QStringLiteral("modem2"), QStringLiteral("PIN")),
                 pinKept);
    }
};

QTEST_GUILESS_MAIN(TestPhoneSlotSession)
#include "tst_phoneslotsession.moc"
