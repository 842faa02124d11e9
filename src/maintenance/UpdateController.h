#pragma once

#include "UpdateCheck.h"
#include "UpdateDownload.h"

#include <QObject>
#include <QTimer>
#include <memory>

// What the update window does, without the window: the version check (by the button
// and once shortly after the window opens), the download thread, the timer that
// watches it, the swap, and whether the window may close. The window shows what this
// says and asks the user where it is told to.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString homePath;
        QString executablePath;
        QUrl updateAddress;
        QString runningVersion;
        QByteArray publicKey;
        int transferTimeoutMs = 30000;
    };

    // The two timers' intervals in milliseconds; tests shorten them.
    struct Timings
    {
        int firstCheck = 1000;
        int watch = 1000;
    };

    enum class CloseAnswer {
        Close,
        // A download runs: the window asks whether to cancel it and stays open.
        AskCancel,
    };

    UpdateController(Settings settings, Timings timings, QObject* parent = nullptr);
    UpdateController(Settings settings, QObject* parent = nullptr);
    ~UpdateController() override;

    // False outside a portable install: nothing is checked, the package manager updates.
    bool canUpdate() const { return m_canUpdate; }
    // Arms the first check.
    void start();
    // "检查更新".
    void check();
    // The user agreed to the update: the download thread starts, watched by the timer.
    void acceptUpdate();
    CloseAnswer closeRequested() const;
    // The user agreed to cancel the download.
    void cancelDownload();

    UpdateDownload::State state() const;
    QString statusText() const { return m_statusText; }
    bool checkEnabled() const { return m_checkEnabled; }
    bool firstCheckArmed() const { return m_timer1.isActive(); }
    bool watching() const { return m_timer2.isActive(); }
    UpdateDownload* download() const { return m_download.get(); }

Q_SIGNALS:
    void statusChanged(const QString& text);
    void checkEnabledChanged(bool enabled);
    // total -1: unknown.
    void progressChanged(qint64 value, qint64 total);
    void checkFailed();
    void upToDate();
    // Ask the user; acceptUpdate() on Yes.
    void updateOffered(const QString& serverVersion);
    void downloadFailed(UpdateDownload::Failure failure);
    // The swap ran (installed says whether it worked); the program ends now.
    void finishedSwap(bool installed);

private:
    void setStatus(const QString& text);
    void setCheckEnabled(bool enabled);
    void checkFinished(const UpdateCheck::Result& result);
    void watchTick();

    Settings m_settings;
    Timings m_timings;
    bool m_canUpdate;
    QTimer m_timer1;
    QTimer m_timer2;
    QString m_statusText;
    bool m_checkEnabled = true;
    std::unique_ptr<UpdateCheck> m_check;
    std::unique_ptr<UpdateDownload> m_download;
};
