/*
 * Tests SingleInstance, which lets only one copy per home directory hold its lock. acquire
 * succeeds for the first copy and fails for a later copy on the same home, and that failed attempt
 * makes the first copy emit raiseRequested. serverName differs for different homes, so copies on
 * other homes run side by side, and destroying the holder frees the lock.
 */
#include "TestHome.h"
#include "app/SingleInstance.h"

#include <QSignalSpy>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartSignalsTheFirst();
    void otherHomeRunsItsOwnCopy();
    void lockIsFreedWhenTheCopyEnds();
};

void TestSingleInstance::secondStartSignalsTheFirst()
{
    TestHome home;
    SingleInstance first(home.path());
    QVERIFY(first.acquire());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(home.path());
    QVERIFY(!second.acquire());
    // The signal is not emitted inside acquire itself, so the spy waits up to three seconds for it
    // to arrive.
    QVERIFY(raised.wait(3000));
    QCOMPARE(raised.count(), 1);
}

void TestSingleInstance::otherHomeRunsItsOwnCopy()
{
    TestHome homeA;
    SingleInstance first(homeA.path());
    QVERIFY(first.acquire());
    TestHome homeB;
    SingleInstance other(homeB.path());
    QVERIFY(other.acquire());
    QVERIFY(SingleInstance::serverName(homeA.path()) != SingleInstance::serverName(homeB.path()));
}

void TestSingleInstance::lockIsFreedWhenTheCopyEnds()
{
    TestHome home;
    {
        SingleInstance first(home.path());
        QVERIFY(first.acquire());
    }
    SingleInstance next(home.path());
    QVERIFY(next.acquire());
    QSignalSpy raised(&next, &SingleInstance::raiseRequested);
    SingleInstance third(home.path());
    QVERIFY(!third.acquire());
    QVERIFY(raised.wait(3000));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
