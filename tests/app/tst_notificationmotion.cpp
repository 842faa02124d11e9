/*
 * Checks NotificationMotion, which places a window of a given size at the bottom-right corner of a
 * work area and moves it one tick at a time. slideInTick raises the window until its bottom edge
 * rests on the work area's bottom and returns false once it is at rest. slideOutTick then lowers
 * it until its top has left the work area. The step for each tick comes from the static stepFor,
 * which grows with a counter, so the window speeds up on the way in and slows down on the way out.
 */
#include "app/NotificationMotion.h"

#include <QTest>

class TestNotificationMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slidesInToRestOnTheBottomEdge_data();
    void slidesInToRestOnTheBottomEdge();
    void slideOutLeavesTheWorkAreaAndSlowsDown();
    void stepGrowsWithTheCounter_data();
    void stepGrowsWithTheCounter();
};

void TestNotificationMotion::slidesInToRestOnTheBottomEdge_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("windowSize");
    // The second row's origin is not at zero, so positions must add the work area's x and y; the
    // third row's window is taller than the usual 105 pixels.
    QTest::newRow("taskbar below") << QRect(0, 0, 1920, 1040) << QSize(179, 105);
    QTest::newRow("second screen, offset origin") << QRect(1920, 30, 1280, 954) << QSize(179, 105);
    QTest::newRow("grown for a long text") << QRect(0, 0, 800, 600) << QSize(179, 263);
}

void TestNotificationMotion::slidesInToRestOnTheBottomEdge()
{
    QFETCH(QRect, workArea);
    QFETCH(QSize, windowSize);
    const int bottom = workArea.y() + workArea.height();
    const int right = workArea.x() + workArea.width();

    NotificationMotion motion(workArea, windowSize);
    // Before the first tick only the window's top row lies inside the work area. For the first row
    // this gives x = 1920 - 179 = 1741 and y = 1040 - 1 = 1039.
    QCOMPARE(motion.position(), QPoint(right - windowSize.width(), bottom - 1));

    int previousTop = motion.position().y();
    int previousStep = 0;
    int ticks = 0;
    while (motion.slideInTick()) {
        const int top = motion.position().y();
        const int step = previousTop - top;
        QVERIFY2(step > 0, "every moving tick goes up");
        // The window's bottom may never rise above the work area's bottom, not even on the last
        // tick, so that tick's step must be cut short.
        QVERIFY(top + windowSize.height() >= bottom);
        // The speed-up check is skipped on the tick that lands exactly at rest, because that step
        // may be shorter than the one before it.
        if (top + windowSize.height() > bottom)
            QVERIFY2(step >= previousStep, "the window speeds up on its way in");
        previousStep = step;
        previousTop = top;
        // Guard so that a motion which never stops fails the test instead of hanging it.
        QVERIFY(++ticks < 1000);
    }
    // At rest: bottom edge exactly on the work area's bottom edge, never higher, and
    // the window stays at the right edge.
    QCOMPARE(motion.geometry().y() + windowSize.height(), bottom);
    QCOMPARE(motion.position().x(), right - windowSize.width());
    QVERIFY(workArea.contains(motion.geometry()));
}

void TestNotificationMotion::slideOutLeavesTheWorkAreaAndSlowsDown()
{
    const QRect workArea(0, 0, 1024, 728);
    NotificationMotion motion(workArea, QSize(179, 105));
    while (motion.slideInTick()) {}
    int previousTop = motion.position().y();
    // INT_MAX as the previous step lets the first tick pass the slow-down check, whatever its
    // size.
    int previousStep = INT_MAX;
    int ticks = 0;
    while (motion.slideOutTick()) {
        const int step = motion.position().y() - previousTop;
        QVERIFY(step >= 1);
        QVERIFY2(step <= previousStep, "the window slows down on its way out");
        previousStep = step;
        previousTop = motion.position().y();
        // While slideOutTick returns true the top is still inside the 728-pixel work area; only
        // the state after the loop has to lie at or below it.
        QVERIFY(motion.position().y() < 728);
        QVERIFY(++ticks < 1000);
    }
    QVERIFY(motion.position().y() >= 728);
}

void TestNotificationMotion::stepGrowsWithTheCounter_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("step");
    // These exact pairs pin stepFor down: counters 0 and 3 give 1, 4 gives 2, 11 gives 4 and 22
    // gives 7.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("3") << 3 << 1;
    QTest::newRow("4") << 4 << 2;
    QTest::newRow("11") << 11 << 4;
    QTest::newRow("22") << 22 << 7;
}

void TestNotificationMotion::stepGrowsWithTheCounter()
{
    QFETCH(int, counter);
    QFETCH(int, step);
    QCOMPARE(NotificationMotion::stepFor(counter), step);
}

QTEST_GUILESS_MAIN(TestNotificationMotion)
#include "tst_notificationmotion.moc"
