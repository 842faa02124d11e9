#include "app/AppDataModule.h"
#include "app/SingleInstance.h"
#include "app/program/SubsystemWiring.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SkinStyle.h"
#include "auth/ui/StartupLogin.h"
#include "core/AppConfig.h"
#include "core/ProgramHome.h"
#include "engine/SmsEngine.h"
#include "phone/PhoneConnections.h"
#include "util/ui/DialogService.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-sms"));
    QApplication::setApplicationVersion(AppConfig::compiledFileVersion());
    QApplication::setWindowIcon(SkinStyle::applicationIcon());

    const QString home = ProgramHome::path();
    if (home.isEmpty()) {
        dialogService().error(nullptr, QStringLiteral("系统提示："),
                              QStringLiteral("找不到可以存放程序数据的目录，程序无法启动。"));
        return 1;
    }
    SingleInstance instance(home);
    if (!instance.acquire())
        return 0;
    QApplication::setApplicationDisplayName(QString());

    // The long-lived windows are created in this order; the main window's creation
    // (login and database upgrade included) completes before the ones after it exist.
    AppDataModule dm1(AppConfig::current());
    const bool opened = dm1.open();
    if (!AppConfig::current().problem().isEmpty())
        dialogService().warning(nullptr, QStringLiteral("系统提示："), AppConfig::current().problem());
    if (!opened)
        dialogService().error(nullptr, QStringLiteral("系统提示："), dm1.connectionError());
    QApplication::setApplicationDisplayName(AppConfig::current().productName());

    // Made after the main window, and outlives it, so no window ever shows a gone engine.
    std::unique_ptr<SmsEngine> engine;
    MainWindow mainForm(dm1, &runStartupLogin);
    QObject::connect(&dm1, &AppDataModule::databaseDamaged, &mainForm, [&mainForm](const QString& message) {
        dialogService().error(&mainForm, QStringLiteral("系统提示："), message);
    });
    QObject::connect(&instance, &SingleInstance::raiseRequested, &mainForm, &MainWindow::bringForward);
    if (!mainForm.startUp())
        return 0;
    // Next, in this order: the network call, fax and conference windows, the home page
    // and the SMS engine with its monitor.
    engine = std::make_unique<SmsEngine>(home, dm1.config(), PhoneConnections::instance());
    // On leaving the SMS in hand gets its few seconds; then, under the phone, the
    // phone connections end.
    QObject::connect(&mainForm, &MainWindow::closing, engine.get(), [&engine] { engine->stop(); });
    wireSubsystems(mainForm, *engine);
    mainForm.announceUnbuiltCommands();

    mainForm.show();
    return app.exec();
}
