/*
 * Builds the main window over a data module opened from the test's config. The login callback, URL
 * opener and splash time are all under the test's control. answerModals steps through modal
 * windows by polling.
 */
#include "MainWindowFixture.h"

#include "core/LoginSession.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>

MainWindowFixture::MainWindowFixture(int userId, const QString& userName)
    : dm(config)
{
    // A failure to open is recorded rather than treated as fatal, so a test can check dmOpened
    // itself.
    dmOpened = dm.open();
    form = std::make_unique<MainWindow>(
            dm, [this, userId, userName](QWidget*, const QSqlDatabase&, const QString&, IniFile&,
                                         const QString& productName, bool adminPasswordEmpty) {
                loginProductName = productName;
                loginAdminPasswordEmpty = adminPasswordEmpty;
                if (duringLogin)
                    duringLogin();
                // A negative userId refuses the login after the hook has run; otherwise the given
                // user becomes the current session.
                if (userId < 0)
                    return false;
                LoginSession::current() = LoginSession{userName, userId};
                return true;
            });
    form->setSplashMilliseconds(0);
    form->setExecutablePath(
            QDir(qEnvironmentVariable("VELMORA_HOME")).filePath(QStringLiteral("velmora-sms")));
    form->setUrlOpener([this](const QUrl& url) {
        openedUrls << url;
        return urlsTaken;
    });
}

MainWindowFixture::~MainWindowFixture() = default;

QTimer* answerModals(QObject* owner, QList<std::function<void(QWidget*)>> actions)
{
    auto* timer = new QTimer(owner);
    auto pending = std::make_shared<QList<std::function<void(QWidget*)>>>(std::move(actions));
    // Remembers the modal answered last, so a window still open after its action is not answered
    // twice. As a QPointer, it turns null once that window is deleted.
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pending, last] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == *last || pending->isEmpty())
            return;
        *last = modal;
        pending->takeFirst()(modal);
        if (pending->isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    // Polled: a modal window runs its own event loop, and nothing announces it.
    timer->start(10);
    return timer;
}

void closeNextModal(QObject* owner)
{
    answerModals(owner, {[](QWidget* modal) { modal->close(); }});
}
