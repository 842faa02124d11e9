/*
 * Builds each pop-up with a gradient background, a word-wrapped message label, a caption and three
 * stock icons, of which setMessage shows one. start() then places the window through
 * NotificationMotion and runs three timers in turn: m_fadeIn calls slideIn every 15 ms until the
 * motion reports arrival, m_hold waits 5000 ms once, and m_fadeOut calls slideOut until the window
 * has left and closes, which deletes it through WA_DeleteOnClose. A mutex-guarded static list
 * holds each pop-up from constructor to destructor, so livePopups() and freeAll() can reach them.
 * setMessage belongs before start(), because start takes the window's size for the motion.
 */
#include "NotificationPopup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstring>

namespace {

// Every pop-up adds itself on creation and removes itself on destruction.
QMutex& liveLock()
{
    // Function-local statics are built on first use, so the lock and the list exist before the
    // first pop-up registers itself.
    static QMutex lock;
    return lock;
}

QList<NotificationPopup*>& liveList()
{
    static QList<NotificationPopup*> list;
    return list;
}

QRect workArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, an 800 by 600 area at the origin is used.
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

QLabel* pictureLabel(QWidget* parent, QStyle::StandardPixmap which)
{
    auto* label = new QLabel(parent);
    // All three picture labels share this 32-pixel square at (9, 9); setMessage makes exactly one
    // of them visible.
    label->setGeometry(9, 9, 32, 32);
    label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    label->hide();
    return label;
}

// The label's top left corner and width; below it the text has the rest of the
// client area, less the frame.
constexpr int messageLeft = 9;
constexpr int messageTop = 54;
constexpr int messageWidth = 160;
constexpr int messageInitialHeight = 99;
constexpr int frameWidth = 1;

} // namespace

NotificationPopup::NotificationPopup()
    // A tool-tip window, as Qt's own balloon tip is: no window manager decoration,
    // above other windows, and never activated, on every platform.
    : QWidget(nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_lblMsg(new QLabel(this))
    , m_lblIcon(new QLabel(this))
    , m_imgError(pictureLabel(this, QStyle::SP_MessageBoxCritical))
    , m_imgWarning(pictureLabel(this, QStyle::SP_MessageBoxWarning))
    , m_imgInfo(pictureLabel(this, QStyle::SP_MessageBoxInformation))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    {
        QMutexLocker locker(&liveLock());
        liveList().append(this);
    }
    const QRect area = workArea();
    // Puts the window 300 pixels left of and below the work area until start() moves it into
    // place.
    setGeometry(-300, area.y() + area.height() + 300, clientWidth, clientHeight);

    m_lblMsg->setWordWrap(true);
    m_lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblMsg->setGeometry(messageLeft, messageTop, messageWidth, messageInitialHeight);
    m_lblIcon->move(56, 21);

    // White to white for now, so paintEvent has an image of the right size even before setMessage
    // sets the kind's colours.
    m_background = renderBackground(size(), m_from, m_to);

    m_fadeIn.setInterval(slideIntervalMs);
    m_fadeOut.setInterval(slideIntervalMs);
    m_hold.setInterval(displayTimeMs);
    m_hold.setSingleShot(true);
    connect(&m_fadeIn, &QTimer::timeout, this, &NotificationPopup::slideIn);
    connect(&m_hold, &QTimer::timeout, this, &NotificationPopup::holdOver);
    connect(&m_fadeOut, &QTimer::timeout, this, &NotificationPopup::slideOut);
}

NotificationPopup::~NotificationPopup()
{
    QMutexLocker locker(&liveLock());
    liveList().removeOne(this);
}

void NotificationPopup::setMessage(const QString& message, int kind)
{
    // The callers separate lines with a bare carriage return.
    QString shown = message;
    // CRLF goes first so it becomes a single newline, then any lone CR: "a\r\nb\rc" shows as
    // "a\nb\nc". m_message keeps the text as passed.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_message = message;
    m_lblMsg->setText(shown);

    m_imgError->setVisible(kind == KindError);
    m_imgWarning->setVisible(kind == KindWarning);
    // Any kind other than 0 and 2 shows the information picture, matching the default case below.
    m_imgInfo->setVisible(kind != KindError && kind != KindWarning);
    switch (kind) {
    case KindError:
        m_lblIcon->setText(QStringLiteral("错误"));
        m_to = QColor(0xF0, 0x80, 0x80);
        break;
    case KindWarning:
        m_lblIcon->setText(QStringLiteral("警告"));
        m_to = QColor(0xE0, 0xF0, 0x80);
        break;
    default:
        m_lblIcon->setText(QStringLiteral("来电提示"));
        m_to = QColor(0x80, 0xE0, 0xF0);
        break;
    }
    m_from = Qt::white;
    m_lblIcon->adjustSize();

    // The label starts taller than the window below it, so what counts is the room
    // the window really shows; a longer text grows the label and the window together.
    const int needed = m_lblMsg->heightForWidth(messageWidth);
    // Only 105 - 54 - 1 = 50 pixels of the label show. Text needing 80 gives extra 30: the label
    // stays 99 tall and the window grows to 135. Text needing 120 makes the label 120 and the
    // window 175.
    const int visible = clientHeight - messageTop - frameWidth;
    const int extra = std::max(0, needed - visible);
    m_lblMsg->resize(messageWidth, std::max(messageInitialHeight, needed));
    resize(clientWidth, clientHeight + extra);
    // Rendered again because both the size and the colours have changed.
    m_background = renderBackground(size(), m_from, m_to);
}

void NotificationPopup::start()
{
    // The motion is built from the current size, so a window grown by setMessage slides in at its
    // full height.
    m_motion.emplace(workArea(), size());
    move(m_motion->position());
    show();
    m_fadeIn.start();
}

QString NotificationPopup::caption() const
{
    return m_lblIcon->text();
}

QString NotificationPopup::message() const
{
    return m_message;
}

QRect NotificationPopup::messageGeometry() const
{
    return m_lblMsg->geometry();
}

QList<NotificationPopup*> NotificationPopup::livePopups()
{
    QMutexLocker locker(&liveLock());
    return liveList();
}

void NotificationPopup::freeAll()
{
    // Each destructor takes the lock to remove itself, so delete outside it.
    const QList<NotificationPopup*> popups = livePopups();
    for (NotificationPopup* popup : popups)
        delete popup;
}

QImage NotificationPopup::renderBackground(const QSize& size, const QColor& from, const QColor& to)
{
    QImage image(size, QImage::Format_RGB888);
    const int width = size.width();
    if (width <= 0 || size.height() <= 0)
        return image;
    // Integer division truncates toward zero. From 255 to 240 at x = 89 of 179 gives 255 - 1335 /
    // 179 = 248. The value would reach "to" only at x = width, so the last column stops just short
    // of it.
    const auto channel = [width](int a, int b, int x) { return a + (b - a) * x / width; };
    for (int x = 0; x < width; ++x) {
        const QColor c(channel(from.red(), to.red(), x), channel(from.green(), to.green(), x),
                       channel(from.blue(), to.blue(), x));
        image.setPixelColor(x, 0, c);
    }
    // RGB888 takes 3 bytes per pixel. Copying the first row's pixel bytes to every other row makes
    // the gradient run across only, and any row padding is left as it is.
    const qsizetype rowBytes = static_cast<qsizetype>(width) * 3;
    for (int y = 1; y < size.height(); ++y)
        memcpy(image.scanLine(y), image.constScanLine(0), rowBytes);
    QPainter painter(&image);
    painter.setPen(QColor(0x77, 0x77, 0x77));
    // Width - 1 and height - 1 put the one-pixel outline on the outermost pixels.
    painter.drawRect(0, 0, width - 1, size.height() - 1);
    return image;
}

void NotificationPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}

NotificationPopup::Phase NotificationPopup::phase() const
{
    // Phase is read only from which timer is active. Finished means the motion exists but no timer
    // runs.
    if (!m_motion)
        return Phase::NotStarted;
    if (m_fadeIn.isActive())
        return Phase::SlidingIn;
    if (m_hold.isActive())
        return Phase::Holding;
    if (m_fadeOut.isActive())
        return Phase::SlidingOut;
    return Phase::Finished;
}

void NotificationPopup::fireTimer()
{
    switch (phase()) {
    case Phase::SlidingIn:
        slideIn();
        break;
    case Phase::Holding:
        holdOver();
        break;
    case Phase::SlidingOut:
        slideOut();
        break;
    case Phase::NotStarted:
    case Phase::Finished:
        break;
    }
}

void NotificationPopup::slideIn()
{
    // While slideInTick returns true the window keeps moving. On false it stays at its last
    // position and the hold begins.
    if (m_motion->slideInTick()) {
        move(m_motion->position());
        return;
    }
    m_fadeIn.stop();
    m_hold.start();
}

void NotificationPopup::holdOver()
{
    m_fadeIn.stop();
    m_hold.stop();
    m_fadeOut.start();
}

void NotificationPopup::slideOut()
{
    // Unlike slideIn, the position is applied on the last tick too, before the window closes.
    const bool stillVisible = m_motion->slideOutTick();
    move(m_motion->position());
    if (stillVisible)
        return;
    m_fadeIn.stop();
    m_fadeOut.stop();
    m_hold.stop();
    // With WA_DeleteOnClose the widget is then deleted, and its destructor takes it out of the
    // live list.
    close();
}

NotificationPopup* showNotification(const QString& message, int kind)
{
    // A static's initialiser runs once, so freeAll is connected to aboutToQuit only on the first
    // call.
    static const bool freedAtExit = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &NotificationPopup::freeAll);
        return true;
    }();
    Q_UNUSED(freedAtExit);
    // No parent: the pop-up lives until it closes itself or freeAll deletes it.
    auto* popup = new NotificationPopup;
    popup->setMessage(message, kind);
    popup->start();
    return popup;
}
