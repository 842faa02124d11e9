/*
 * Builds the update window around an UpdateController it owns. The controller's signals drive the
 * label text, the button's enabled state and the progress bar, and the dialog itself only shows
 * messages or asks the user. The button triggers check(), an offered update becomes acceptUpdate()
 * only when the user agrees, and a finished swap calls quit if one was given. Closing goes through
 * mayClose(), which lets the controller decide and, while the controller refuses, offers to cancel
 * the download instead.
 */
#include "UpdateDialog.h"

#include "util/ui/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

UpdateDialog::UpdateDialog(UpdateController::Settings settings, UpdateController::Timings timings,
                           std::function<void()> quit, QWidget* parent)
    : QDialog(parent)
    , m_controller(std::move(settings), timings)
    , m_quit(std::move(quit))
    , m_label1(new QLabel(this))
    , m_progressBar1(new QProgressBar(this))
    , m_button1(new QPushButton(QStringLiteral("检查更新"), this))
{
    setObjectName(QStringLiteral("TfrmUpdate"));
    setWindowTitle(QStringLiteral("软件更新"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    m_label1->setMinimumWidth(360);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    m_button1->setObjectName(QStringLiteral("button1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_progressBar1);
    layout->addLayout(buttons);

    const QString caption = QStringLiteral("提示");
    // The current state is read once before the connections, so the window is right even if the
    // controller never signals a change.
    m_label1->setText(m_controller.statusText());
    m_button1->setEnabled(m_controller.checkEnabled());
    connect(m_button1, &QPushButton::clicked, &m_controller, &UpdateController::check);
    connect(&m_controller, &UpdateController::statusChanged, m_label1, &QLabel::setText);
    connect(&m_controller, &UpdateController::checkEnabledChanged, m_button1, &QPushButton::setEnabled);
    connect(&m_controller, &UpdateController::progressChanged, this, &UpdateDialog::showProgress);
    // Only a visible dialog reports the failure; a hidden one stays silent, and the button state
    // still arrives through checkEnabledChanged.
    connect(&m_controller, &UpdateController::checkFailed, this, [this, caption] {
        if (isVisible())
            dialogService().information(this, caption, QStringLiteral("网络连接错误!"));
    });
    // The dialog closes whether or not it is shown. It closes through done(), not reject(), so
    // mayClose() is not asked.
    connect(&m_controller, &UpdateController::upToDate, this, [this, caption] {
        if (isVisible())
            dialogService().information(this, caption, QStringLiteral("没有找到比当前更新的软件版本！"));
        done(QDialog::Rejected);
    });
    // Answering no does nothing here; the controller only hears about the yes.
    connect(&m_controller, &UpdateController::updateOffered, this, [this, caption] {
        if (dialogService().question(this, caption, QStringLiteral("已有更新版本的软件，需要更新吗？")))
            m_controller.acceptUpdate();
    });
    connect(&m_controller, &UpdateController::downloadFailed, this, &UpdateDialog::showDownloadFailure);
    // quit may be empty, in which case a finished swap leaves the program running.
    connect(&m_controller, &UpdateController::finishedSwap, this, [this] {
        if (m_quit)
            m_quit();
    });
    // Started after every connection, so no signal from the first steps is lost.
    m_controller.start();
}

void UpdateDialog::showProgress(qint64 value, qint64 total)
{
    // A negative total means the size is unknown; a 0..0 range makes the bar show a busy indicator
    // instead of a fraction.
    if (total < 0) {
        m_progressBar1->setRange(0, 0);
        return;
    }
    // Past what an int holds the bar counts kilobytes.
    const qint64 unit = total > std::numeric_limits<int>::max() ? 1024 : 1;
    m_progressBar1->setRange(0, static_cast<int>(total / unit));
    m_progressBar1->setValue(static_cast<int>(value / unit));
}

void UpdateDialog::showDownloadFailure(UpdateDownload::Failure failure)
{
    const QString caption = QStringLiteral("提示");
    // Any other failure kind shows no message.
    if (failure == UpdateDownload::Failure::Verification)
        dialogService().warning(this, caption, QStringLiteral("更新文件校验失败，已放弃更新。"));
    else if (failure == UpdateDownload::Failure::Network)
        dialogService().information(this, caption, QStringLiteral("网络连接错误!"));
}

bool UpdateDialog::mayClose()
{
    // When the controller refuses, this returns false even if the user cancels the download, so
    // the dialog stays open.
    if (m_controller.closeRequested() == UpdateController::CloseAnswer::Close)
        return true;
    if (dialogService().question(this, QStringLiteral("提示"), QStringLiteral("正在下载, 要取消更新？")))
        m_controller.cancelDownload();
    return false;
}

// Escape and the window's close button both end up here, so every user close passes through
// mayClose().
void UpdateDialog::reject()
{
    if (mayClose())
        QDialog::reject();
}
