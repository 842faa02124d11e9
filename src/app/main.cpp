#include "app/AppConfig.h"
#include "app/ProgramHome.h"
#include "app/SingleInstance.h"
#include "app/Tdm1.h"
#include "app/ui/SkinStyle.h"
#include "app/ui/SubsystemCommands.h"
#include "app/ui/TMainForm.h"
#include "auth/ui/StartupLogin.h"
#include "util/ui/DialogService.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-sms"));
    QApplication::setApplicationVersion(AppConfig::compiledFileVersion());
    QApplication::setWindowIcon(SkinStyle::applicationIcon());

    const QString home = ProgramHome::path();
    if (home.isEmpty()) {
        SkinMessage1().error(nullptr, QStringLiteral("系统提示："),
                             QStringLiteral("找不到可以存放程序数据的目录，程序无法启动。"));
        return 1;
    }
    SingleInstance instance(home);
    if (!instance.acquire())
        return 0;
    QApplication::setApplicationDisplayName(QString());

    // The long-lived windows are created in this order; the main window's creation
    // (login and database upgrade included) completes before the ones after it exist.
    Tdm1 dm1(AppConfig::current());
    if (!dm1.DataModuleCreate())
        SkinMessage1().error(nullptr, QStringLiteral("系统提示："), dm1.connectionError());
    QApplication::setApplicationDisplayName(AppConfig::current().productName());

    TMainForm mainForm(dm1, &runStartupLogin);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &mainForm, &TMainForm::bringForward);
    if (!mainForm.FormCreate())
        return 0;
    // Next, in this order: the network call, fax and conference windows, the home page
    // and the SMS monitor.
    wireSubsystemCommands(mainForm);

    mainForm.show();
    return app.exec();
}
