#pragma once

#include "app/NotificationMotion.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;

// The small borderless pop-up that slides in at the bottom right corner of the
// screen, stays for a few seconds and slides out again, without taking the keyboard
// focus. Each pop-up runs on its own timers and deletes itself when it has left.
class NotificationPopup : public QWidget
{
    Q_OBJECT

public:
    // 0 error, 2 warning, any other value (1 is used) information.
    enum MsgKind { KindError = 0, KindInfo = 1, KindWarning = 2 };
    enum class Phase { NotStarted, SlidingIn, Holding, SlidingOut, Finished };

    static constexpr int clientWidth = 179;
    static constexpr int clientHeight = 105;
    static constexpr int displayTimeMs = 5000;
    static constexpr int slideIntervalMs = 15;

    NotificationPopup();
    ~NotificationPopup() override;

    // Sets the text and the kind's picture, caption and colours, and grows the window
    // when the text needs more room than the label has.
    void setMessage(const QString& message, int kind);
    // Shows the pop-up without activating it and starts its slide in.
    void start();
    Phase phase() const;
    // Tests only: does at once what the running timer would do when it fires next, so
    // a test goes through the display time without waiting for it.
    void fireTimer();

    QString caption() const;
    QString message() const;
    QRect messageGeometry() const;
    QColor fromColour() const { return m_from; }
    QColor toColour() const { return m_to; }
    const QImage& background() const { return m_background; }

    // The pop-ups alive right now, in creation order.
    static QList<NotificationPopup*> livePopups();
    // Deletes every pop-up still alive; run when the program ends.
    static void freeAll();

    // Per pixel column: from + (to - from) * x / width, per channel with integer
    // division, with a one-pixel grey frame around the edge.
    static QImage renderBackground(const QSize& size, const QColor& from, const QColor& to);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void slideIn();
    void holdOver();
    void slideOut();

    QString m_message;
    QLabel* m_lblMsg;
    QLabel* m_lblIcon;
    QLabel* m_imgError;
    QLabel* m_imgWarning;
    QLabel* m_imgInfo;
    QColor m_from = Qt::white;
    QColor m_to = Qt::white;
    QImage m_background;
    std::optional<NotificationMotion> m_motion;
    QTimer m_fadeIn;
    QTimer m_fadeOut;
    QTimer m_hold;
};

// Creates a pop-up with the text and kind and starts it. Returns at once; the pop-up
// lives on by itself.
NotificationPopup* showNotification(const QString& message, int kind);
