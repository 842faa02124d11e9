/*
 * Exercises NotificationPopup, a window that takes its caption, picture and gradient colours from
 * a message kind, sizes itself to its text, and steps on a timer through SlidingIn, Holding,
 * SlidingOut and Finished. The tests call fireTimer directly instead of waiting for real time, and
 * they measure positions against the primary screen's available geometry. showNotification returns
 * a popup that is listed in the static livePopups. A finished popup deletes itself and leaves that
 * list. freeAll deletes whatever popups are still live, and cleanup calls it so that no window
 * carries over into the next test.
 */
#include "app/ui/NotificationPopup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

class TestNotificationPopup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void kindSetsCaptionPictureAndColours_data();
    void kindSetsCaptionPictureAndColours();
    void longMessageGrowsTheWindow();
    void slidesInHoldsSlidesOutAndFreesItself();
    void twoNotificationsRunSideBySide();
    void doesNotTakeTheFocus();
    void freeAllDeletesLivePopups();

private:
    // Runs the pop-up's timer until its phase changes; returns the ticks it took.
    static int fireUntilPhaseChanges(NotificationPopup* popup)
    {
        // The phase is read once, so the loop stops at the first change; the 10000 cap returns
        // rather than spinning forever if the phase never moves.
        const NotificationPopup::Phase phase = popup->phase();
        int ticks = 0;
        while (popup->phase() == phase && ticks < 10000) {
            popup->fireTimer();
            ++ticks;
        }
        return ticks;
    }
    static int workAreaBottom()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // y plus height is the first row below the work area, the value the tests compare with
        // geometry().y() + height() and with geometry().bottom() + 1.
        return area.y() + area.height();
    }
};

void TestNotificationPopup::cleanup()
{
    NotificationPopup::freeAll();
}

void TestNotificationPopup::kindSetsCaptionPictureAndColours_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("to");
    // Kinds 0, 1 and 2 each have their own caption and target colour; the starting colour is white
    // for every kind.
    QTest::newRow("error") << 0 << QStringLiteral("错误") << QColor(0xF0, 0x80, 0x80);
    QTest::newRow("information") << 1 << QStringLiteral("来电提示") << QColor(0x80, 0xE0, 0xF0);
    QTest::newRow("warning") << 2 << QStringLiteral("警告") << QColor(0xE0, 0xF0, 0x80);
    // Any other value, here 7, falls back to the information caption and colour.
    QTest::newRow("unknown kind is information")
            << 7 << QStringLiteral("来电提示") << QColor(0x80, 0xE0, 0xF0);
}

void TestNotificationPopup::kindSetsCaptionPictureAndColours()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QColor, to);

    NotificationPopup form;
    form.setMessage(QStringLiteral("x"), kind);
    QCOMPARE(form.caption(), caption);
    QCOMPARE(form.fromColour(), QColor(Qt::white));
    QCOMPARE(form.toColour(), to);

    int visiblePictures = 0;
    // Of the child labels holding a pixmap, exactly one may be visible to the form, and it sits at
    // 9,9 with a size of 32x32.
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (!label->pixmap().isNull() && label->isVisibleTo(&form)) {
            ++visiblePictures;
            QCOMPARE(label->geometry(), QRect(9, 9, 32, 32));
        }
    QCOMPARE(visiblePictures, 1);

    const QImage& bg = form.background();
    QCOMPARE(bg.size(), QSize(179, 105));
    // The frame is grey all around; inside, each column follows the integer formula.
    QCOMPARE(bg.pixelColor(0, 50), QColor(0x77, 0x77, 0x77));
    QCOMPARE(bg.pixelColor(178, 50), QColor(0x77, 0x77, 0x77));
    QCOMPARE(bg.pixelColor(90, 0), QColor(0x77, 0x77, 0x77));
    QCOMPARE(bg.pixelColor(90, 104), QColor(0x77, 0x77, 0x77));
    for (int x : {1, 90, 177}) {
        // Integer arithmetic that truncates toward zero. For the error kind at x = 90, red is 255
        // + (240 - 255) * 90 / 179 = 255 - 7 = 248, and green is 255 + (128 - 255) * 90 / 179 =
        // 255 - 63 = 192.
        const auto ch = [x](int a, int b) { return a + (b - a) * x / 179; };
        const QColor expected(ch(255, to.red()), ch(255, to.green()), ch(255, to.blue()));
        // Rows 1 and 103 are the first and last rows inside the frame and must share each column's
        // colour, so the gradient varies only across x.
        QCOMPARE(bg.pixelColor(x, 1), expected);
        QCOMPARE(bg.pixelColor(x, 103), expected);
    }
}

void TestNotificationPopup::longMessageGrowsTheWindow()
{
    NotificationPopup shortForm;
    shortForm.setMessage(QStringLiteral("短信"), 1);
    QCOMPARE(shortForm.size(), QSize(179, 105));

    QString text;
    // Twelve lines joined by carriage returns push the text past the usual 105-pixel height; the
    // width stays 179 and the background grows with the window.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("接收到%1条短信，请到今日短信或短信记录查询里查看！\r").arg(i);
    NotificationPopup longForm;
    longForm.setMessage(text, 1);
    QVERIFY(longForm.height() > 105);
    QCOMPARE(longForm.width(), 179);
    QCOMPARE(longForm.background().size(), longForm.size());
    // The whole text lies inside the window.
    QVERIFY(longForm.messageGeometry().bottom() < longForm.height());
    QCOMPARE(longForm.message(), text);
}

void TestNotificationPopup::slidesInHoldsSlidesOutAndFreesItself()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QPointer<NotificationPopup> popup = showNotification(QStringLiteral("接收到1条短信"), 1);
    QVERIFY(popup);
    QVERIFY(NotificationPopup::livePopups().contains(popup.data()));
    QCOMPARE(popup->phase(), NotificationPopup::Phase::SlidingIn);
    // Right after showNotification the window has not risen yet, so its bottom lies below the work
    // area.
    QVERIFY(popup->geometry().y() + popup->height() > workAreaBottom());
    // More than one tick shows that the slide-in is animated rather than a single jump.
    QVERIFY(fireUntilPhaseChanges(popup) > 1);
    QCOMPARE(popup->phase(), NotificationPopup::Phase::Holding);
    QCOMPARE(popup->geometry().y() + popup->height(), workAreaBottom());
    QCOMPARE(popup->geometry().x() + popup->width(), area.x() + area.width());
    // It holds there until the display time is over...
    popup->fireTimer();
    QCOMPARE(popup->phase(), NotificationPopup::Phase::SlidingOut);
    QCOMPARE(popup->geometry().y() + popup->height(), workAreaBottom());
    // ...then slides out below the work area and deletes itself.
    QVERIFY(fireUntilPhaseChanges(popup) > 1);
    QCOMPARE(popup->phase(), NotificationPopup::Phase::Finished);
    QVERIFY(popup->geometry().y() >= workAreaBottom());
    // The popup still exists right after Finished, since the checks above use it; QTRY_VERIFY
    // keeps processing events until its deletion arrives.
    QTRY_VERIFY(popup.isNull());
    QVERIFY(NotificationPopup::livePopups().isEmpty());
}

void TestNotificationPopup::twoNotificationsRunSideBySide()
{
    QPointer<NotificationPopup> first = showNotification(QStringLiteral("一"), 1);
    QPointer<NotificationPopup> second = showNotification(QStringLiteral("二"), 2);
    QCOMPARE(NotificationPopup::livePopups().size(), 2);
    fireUntilPhaseChanges(first);
    fireUntilPhaseChanges(second);
    QCOMPARE(first->geometry().bottom() + 1, workAreaBottom());
    QCOMPARE(second->geometry().bottom() + 1, workAreaBottom());
    // Two notifications shown at once come to rest at the same place and are not stacked; both
    // stay visible.
    QCOMPARE(first->geometry(), second->geometry());
    QVERIFY(first->isVisible());
    QVERIFY(second->isVisible());
}

void TestNotificationPopup::doesNotTakeTheFocus()
{
    QLineEdit editor;
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    // The editor must be the active window and hold the focus before the popup appears, or the
    // checks after it would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTRY_VERIFY(editor.hasFocus());

    QPointer<NotificationPopup> popup = showNotification(QStringLiteral("新短信"), 1);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    fireUntilPhaseChanges(popup);
    // Showing the popup and sliding it in must leave the editor active and focused, and typed keys
    // must still reach it.
    QCOMPARE(QApplication::activeWindow(), &editor);
    QVERIFY(editor.hasFocus());
    QTest::keyClicks(&editor, QStringLiteral("abc"));
    QCOMPARE(editor.text(), QStringLiteral("abc"));
}

void TestNotificationPopup::freeAllDeletesLivePopups()
{
    QPointer<NotificationPopup> a = showNotification(QStringLiteral("a"), 0);
    QPointer<NotificationPopup> b = showNotification(QStringLiteral("b"), 2);
    // freeAll deletes at once: both QPointers are null with no event processing in between.
    NotificationPopup::freeAll();
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
    QVERIFY(NotificationPopup::livePopups().isEmpty());
}

QTEST_MAIN(TestNotificationPopup)
#include "tst_notificationpopup.moc"
