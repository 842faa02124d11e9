/*
 * Exercises a device slot against a dummy phone folder. startConnection returns a handle at once,
 * and the outcome arrives later as a queued phoneStateChanged signal, which each test waits for
 * through a QSignalSpy. The drain test passes a factory for a faster-polling library. The fault
 * tests pass a factory built on a shared Plan, which the test can change while the worker runs.
 */
#include "DummyPhoneFolder.h"
#include "FaultInjectingPhoneLibrary.h"
#include "phone/GammuPhoneLibrary.h"
#include "phone/PhoneSlot.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

// A device slot: libgammu on the slot's worker thread, callbacks as queued signals.
class TestPhoneSlot : public QObject
{
    Q_OBJECT

    static PhoneLibraryFactory fastGammu()
    {
        // Returns a factory rather than a library, so the slot builds its own instance. The short
        // poll interval speeds up the slot's own polling, which the late message at the end of the
        // drain test relies on.
        return [] {
            auto library = std::make_unique<GammuPhoneLibrary>();
            library->setPollInterval(20);
            return library;
        };
    }

private Q_SLOTS:
    void connectsOnItsWorkerAndKeepsThePhoneInfo()
    {
        DummyPhoneFolder phone;
        PhoneSlot slot(1);
        QSignalSpy state(&slot, &PhoneSlot::phoneStateChanged);
        const int handle = slot.startConnection(phone.params());
        // Zero is what handle() reports with no connection, so a real connection must get another
        // value.
        QVERIFY(handle != 0);
        QVERIFY(state.wait(5000));
        QCOMPARE(state.first().at(0).toInt(), handle);
        QCOMPARE(state.first().at(1).toBool(), true);
        const PhoneInfo info = slot.phoneInfo();
        QCOMPARE(info.manufacturer, std::optional<QString>(QStringLiteral("Gammu")));
        QCOMPARE(info.imei, std::optional<QString>(QStringLiteral("999999999999999")));
    }

    void callbacksOfAnEndedConnectionAreDropped()
    {
        DummyPhoneFolder phone;
        PhoneSlot slot(1);
        QSignalSpy state(&slot, &PhoneSlot::phoneStateChanged);
        slot.startConnection(phone.params());
        // Ending before the worker has reported anything must discard the pending callbacks, and
        // the handle goes back to zero.
        slot.endConnection();
        slot.waitForWorker();
        // The signals are queued, so any late one would only be delivered here; without this pump
        // the zero count would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(state.count(), 0);
        QCOMPARE(slot.handle(), 0);
    }

    void sendsFromAnotherThreadWhileTheCallerWaits()
    {
        DummyPhoneFolder phone;
        const QString log = phone.path() + QStringLiteral("/../slot-send.log");
        PhoneSlot slot(2);
        QSignalSpy state(&slot, &PhoneSlot::phoneStateChanged);
        slot.startConnection(phone.params(log));
        QVERIFY(state.wait(5000));
        SmsMultiPart parts = PhoneSlot::makeMultiPartSms(QStringLiteral("第一条"), SmsPartHeader::None);
        parts.parts[0].number = QStringLiteral("10086");
        int result = 0;
        std::unique_ptr<QThread> sender(
                QThread::create([&] { result = slot.sendSmsMessage(parts.parts[0], 5); }));
        sender->start();
        QVERIFY(sender->wait(10000));
        QCOMPARE(result, PhoneResult::Ok);
        slot.endConnection();
        slot.waitForWorker();
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Recipient number \"10086\""));
        f.remove();
    }

    void drainTakesInboxMessagesAndLeavesTheRest()
    {
        DummyPhoneFolder phone;
        const QDateTime sent(QDate(2024, 3, 5), QTime(8, 7, 6));
        // Two inbox messages, one of them a status report, plus a message stored in folder 2 that
        // the drain may read but must not take.
        phone.putInbox(1, QStringLiteral("+8613912345678"), QStringLiteral("hello"), sent);
        phone.putInbox(2, QStringLiteral("10086"), QStringLiteral("report"), sent,
                       QStringLiteral("Status_Report"), QStringLiteral("8bit"));
        phone.putMessage(2, 1, QStringLiteral("10010"), QStringLiteral("draft"), sent,
                         QStringLiteral("Submit"), QStringLiteral("Unicode_No_Compression"));
        PhoneSlot slot(1, fastGammu());
        QSignalSpy state(&slot, &PhoneSlot::phoneStateChanged);
        QSignalSpy waiting(&slot, &PhoneSlot::messagesWaiting);
        slot.startConnection(phone.params());
        QVERIFY(state.wait(5000));
        QTRY_COMPARE(waiting.count(), 1);
        QList<SmsMessage> read;
        SmsMultiPart message;
        // start is true only for the first call; the loop then walks on until the slot reports no
        // more messages.
        for (bool start = true; slot.getNextSmsMessage(message, start); start = false)
            read.append(message.parts.first());
        QCOMPARE(read.size(), 3);
        for (const SmsMessage& m : std::as_const(read)) {
            // Only messages marked as takeable are deleted, and each deletion reports one removed
            // message. This empties the inbox and leaves file 1 in folder 2.
            if (m.mayBeTaken)
                QCOMPARE(slot.deleteSmsMessage(m), 1);
        }
        QCOMPARE(read.at(0).text, QStringLiteral("hello"));
        QVERIFY(read.at(0).mayBeTaken);
        QVERIFY(read.at(1).mayBeTaken);
        QVERIFY(!read.at(2).mayBeTaken);
        QVERIFY(phone.inboxFiles().isEmpty());
        QCOMPARE(phone.folderFiles(2), QStringList{QStringLiteral("1")});

        // A message arriving later is announced by the slot's own polling.
        phone.putInbox(5, QStringLiteral("10086"), QStringLiteral("later"), sent);
        QTRY_COMPARE_WITH_TIMEOUT(waiting.count(), 2, 5000);
    }

    void droppedConnectionIsReported()
    {
        DummyPhoneFolder phone;
        // The plan is shared between the test and the fault-injecting library the slot builds, so
        // changing it later steers the running worker.
        auto plan = std::make_shared<FaultInjectingPhoneLibrary::Plan>();
        PhoneSlot slot(1, FaultInjectingPhoneLibrary::factory(plan));
        QSignalSpy state(&slot, &PhoneSlot::phoneStateChanged);
        slot.startConnection(phone.params());
        QVERIFY(state.wait(5000));
        {
            // The worker reads the plan on its own thread, so the flag is set under the plan's
            // mutex.
            QMutexLocker lock(&plan->mutex);
            plan->dropConnection = true;
        }
        // The second state change is the drop: not connected, with result code 12.
        QVERIFY(state.wait(5000));
        QCOMPARE(state.last().at(1).toBool(), false);
        QCOMPARE(state.last().at(2).toInt(), 12);
    }

    void securityCodeAnswerComesBackQueued()
    {
        DummyPhoneFolder phone;
        auto plan = std::make_shared<FaultInjectingPhoneLibrary::Plan>();
        plan->securityType = 2;
        plan->acceptedPins = {QStringLiteral("1234")};
        PhoneSlot slot(1, FaultInjectingPhoneLibrary::factory(plan));
        QSignalSpy security(&slot, &PhoneSlot::securityRequested);
        QSignalSpy entered(&slot, &PhoneSlot::securityCodeEntered);
        slot.startConnection(phone.params());
        QVERIFY(security.wait(5000));
        QCOMPARE(security.first().at(1).toInt(), 2);
        // Both answers are queued without waiting. Each comes back in order as its own
        // securityCodeEntered signal: the wrong one with code 23, the right one with Ok.
        slot.enterSecurityCodeAsync({QStringLiteral("9999"), 2});
        slot.enterSecurityCodeAsync({QStringLiteral("1234"), 2});
        QTRY_COMPARE(entered.count(), 2);
        QCOMPARE(entered.at(0).at(2).toInt(), 23);
        QCOMPARE(entered.at(1).at(2).toInt(), PhoneResult::Ok);
    }
};

QTEST_GUILESS_MAIN(TestPhoneSlot)
#include "tst_phoneslot.moc"
