/*
 * Drives the update workflow on the controller's thread. A single-shot timer triggers the first
 * check. check() holds at most one UpdateCheck and turns its result into checkFailed, upToDate or
 * updateOffered. acceptUpdate() starts an UpdateDownload, and a repeating watch timer polls for
 * its end. Once the download reaches Downloaded, the watch tick swaps in the new executable
 * through UpdateInstall and reports the result. If UpdateInstall cannot replace the executable,
 * checking is disabled from construction and the first-check timer never starts.
 */
#include "UpdateController.h"

#include "UpdateInstall.h"

UpdateController::UpdateController(Settings settings, Timings timings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_timings(timings)
    , m_canUpdate(UpdateInstall::canReplace(m_settings.executablePath))
{
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(m_timings.firstCheck);
    m_timer2.setInterval(m_timings.watch);
    connect(&m_timer1, &QTimer::timeout, this, &UpdateController::check);
    connect(&m_timer2, &QTimer::timeout, this, &UpdateController::watchTick);
    if (!m_canUpdate) {
        m_checkEnabled = false;
        m_statusText = QStringLiteral("本程序由软件包管理器安装，请通过软件包管理器更新。");
    }
}

UpdateController::UpdateController(Settings settings, QObject* parent)
    : UpdateController(std::move(settings), Timings(), parent)
{}

UpdateController::~UpdateController() = default;

void UpdateController::start()
{
    if (m_canUpdate)
        m_timer1.start();
}

UpdateDownload::State UpdateController::state() const
{
    return m_download ? m_download->state() : UpdateDownload::State::Idle;
}

void UpdateController::setStatus(const QString& text)
{
    m_statusText = text;
    Q_EMIT statusChanged(text);
}

void UpdateController::setCheckEnabled(bool enabled)
{
    m_checkEnabled = enabled;
    Q_EMIT checkEnabledChanged(enabled);
}

void UpdateController::check()
{
    m_timer1.stop();
    // check() can be called directly as well, so the pending first-check timer is stopped first.
    // The call is refused while a check is running or a download is in progress.
    if (!m_canUpdate || m_check || state() == UpdateDownload::State::Downloading)
        return;
    setCheckEnabled(false);
    m_check = std::make_unique<UpdateCheck>(m_settings.homePath, m_settings.updateAddress,
                                            m_settings.runningVersion, m_settings.transferTimeoutMs);
    connect(m_check.get(), &UpdateCheck::progress, this, &UpdateController::progressChanged);
    connect(m_check.get(), &UpdateCheck::finished, this, &UpdateController::checkFinished);
    m_check->start();
}

void UpdateController::checkFinished(const UpdateCheck::Result& result)
{
    // The check is handed to deleteLater because this slot runs inside its own finished signal;
    // deleting it here would destroy the sender mid-emission.
    m_check.release()->deleteLater();
    switch (result.outcome) {
    case UpdateCheck::Outcome::NetworkError:
    case UpdateCheck::Outcome::UnreadableVersion:
        // The button stays off, as after any check; the window is closed and reopened.
        Q_EMIT checkFailed();
        return;
    case UpdateCheck::Outcome::UpToDate:
        Q_EMIT upToDate();
        return;
    case UpdateCheck::Outcome::UpdateOffered:
        Q_EMIT updateOffered(result.serverVersion);
        return;
    }
}

void UpdateController::acceptUpdate()
{
    if (state() == UpdateDownload::State::Downloading)
        return;
    UpdateDownload::Options options;
    options.homePath = m_settings.homePath;
    options.updateAddress = m_settings.updateAddress;
    options.publicKey = m_settings.publicKey;
    options.timeoutMs = m_settings.transferTimeoutMs;
    // The new download replaces an earlier one, which by the check above is not downloading.
    m_download = std::make_unique<UpdateDownload>(options);
    connect(m_download.get(), &UpdateDownload::statusChanged, this, &UpdateController::setStatus);
    connect(m_download.get(), &UpdateDownload::progress, this, &UpdateController::progressChanged);
    m_download->start();
    m_timer2.start();
}

UpdateController::CloseAnswer UpdateController::closeRequested() const
{
    return state() == UpdateDownload::State::Downloading ? CloseAnswer::AskCancel : CloseAnswer::Close;
}

void UpdateController::cancelDownload()
{
    m_timer2.stop();
    if (m_download)
        m_download->cancel();
    // With the watch timer stopped, this download leads to no downloadFailed and no swap unless a
    // later acceptUpdate starts the timer again.
    setStatus(QStringLiteral("正在取消,请稍候"));
}

void UpdateController::watchTick()
{
    // Until the thread has ended, its last texts may still be on their way here.
    if (!m_download || m_download->isRunning())
        return;
    switch (state()) {
    case UpdateDownload::State::Failed: {
        m_timer2.stop();
        // The state returns to Idle before the failure is reported, so handlers of downloadFailed
        // see an idle controller.
        m_download->setState(UpdateDownload::State::Idle);
        Q_EMIT downloadFailed(m_download->failure());
        return;
    }
    case UpdateDownload::State::Downloaded: {
        m_timer2.stop();
        m_download->setState(UpdateDownload::State::Idle);
        // The swap is attempted once, synchronously on this thread; both the status text and
        // finishedSwap carry its result.
        const bool installed = UpdateInstall::swap(m_settings.executablePath,
                                                   UpdateDownload::downloadPath(m_settings.homePath));
        setStatus(installed ? QStringLiteral("更新成功,请重新启动软件!")
                            : QStringLiteral("更新失败，请重启软件!"));
        Q_EMIT finishedSwap(installed);
        return;
    }
    case UpdateDownload::State::Idle:
    case UpdateDownload::State::Downloading:
        return;
    }
}
