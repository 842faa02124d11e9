/*
 * Wires the three maintenance menu actions to modal windows built on demand from the data module's
 * home path and configuration. Restore gets hooks that stop the engine and restart it later only
 * if it was running. Restore and update both receive endProgram, which emits the main window's
 * closing signal before quitting the event loop.
 */
#include "MaintenanceCommands.h"

#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "core/AppConfig.h"
#include "db/ProgramDatabase.h"
#include "engine/SmsEngine.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/ui/BackupDialog.h"
#include "maintenance/ui/RestoreDialog.h"
#include "maintenance/ui/UpdateDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QUrl>
#include <memory>

namespace {

constexpr int millisecondsPerSecond = 1000;

} // namespace

void installMaintenanceCommands(MainWindow& mainForm, SmsEngine& engine)
{
    MainWindow* form = &mainForm;
    SmsEngine* sms = &engine;
    // The way out after a restore or an update: what leaving does, without the question.
    const auto endProgram = [form] {
        Q_EMIT form->closing();
        QCoreApplication::quit();
    };

    QObject::connect(form->command(MainCommand::Backup), &QAction::triggered, form, [form] {
        AppDataModule& dm = form->dataModule();
        BackupDialog window(ProgramDatabase::filePath(dm.homePath()),
                            DatabaseBackup::defaultFolder(dm.config()), form);
        window.exec();
    });

    QObject::connect(form->command(MainCommand::Restore), &QAction::triggered, form, [form, sms, endProgram] {
        AppDataModule& dm = form->dataModule();
        // Shared by the two hooks, which are copied separately. stopWork records whether the
        // engine ran and resumeWork reads it back, so an engine that was stopped before the
        // restore stays stopped.
        auto wasRunning = std::make_shared<bool>(false);
        DatabaseRestore::Hooks hooks;
        hooks.stopWork = [sms, wasRunning] {
            *wasRunning = sms->isRunning();
            sms->stop();
        };
        hooks.resumeWork = [sms, wasRunning] {
            if (*wasRunning)
                sms->start(sms->method(), nullptr);
        };
        RestoreDialog window(dm.homePath(), DatabaseBackup::defaultFolder(dm.config()), hooks, endProgram,
                             form);
        window.exec();
    });

    QObject::connect(form->command(MainCommand::OnlineUpdate), &QAction::triggered, form, [form, endProgram] {
        const AppConfig& config = form->dataModule().config();
        UpdateController::Settings settings;
        settings.homePath = form->dataModule().homePath();
        settings.executablePath = QCoreApplication::applicationFilePath();
        settings.updateAddress = QUrl(config.updateAddress());
        settings.runningVersion = config.fileVersion();
        settings.publicKey = config.updatePublicKey();
        // Seconds from the configuration become milliseconds: a 30-second timeout gives 30000.
        settings.transferTimeoutMs = config.networkTimeoutSeconds() * millisecondsPerSecond;
        // The default Timings give both the first check and the watch timer a one-second interval.
        UpdateDialog window(settings, UpdateController::Timings(), endProgram, form);
        window.exec();
    });
}
