#include "AuthCommands.h"

#include "app/LoginSession.h"
#include "app/Tdm1.h"
#include "app/ui/TMainForm.h"
#include "auth/AutoLogin.h"
#include "auth/ui/TFrmPWDModify.h"
#include "auth/ui/TfrmUserManager.h"
#include "util/ui/DialogService.h"

#include <QAction>

void installAuthCommands(TMainForm& mainForm)
{
    TMainForm* form = &mainForm;
    if (QAction* action = mainForm.menuAction(QStringLiteral("修改登陆密码(&P)")))
        QObject::connect(action, &QAction::triggered, form, [form] {
            changeOwnPassword(form, form->dataModule().connData(), form->dataModule().conf());
        });
    if (QAction* action = mainForm.menuAction(QStringLiteral("用户管理(&U)")))
        QObject::connect(action, &QAction::triggered, form,
                         [form] { manageUsers(form, form->dataModule().connData()); });
    if (QAction* action = mainForm.menuAction(QStringLiteral("取消自动登录(&C)")))
        QObject::connect(action, &QAction::triggered, form,
                         [form] { cancelAutoLogin(form, form->dataModule().conf()); });
}

void changeOwnPassword(QWidget* parent, const QSqlDatabase& db, IniFile& conf)
{
    TFrmPWDModify window(db, conf, LoginSession::current().userId, parent);
    window.exec();
}

void manageUsers(QWidget* parent, const QSqlDatabase& db)
{
    TfrmUserManager window(db, parent);
    window.exec();
}

bool cancelAutoLogin(QWidget* parent, IniFile& conf)
{
    const QString caption = QStringLiteral("系统提示：");
    if (!SkinMessage1().question(parent, caption, QStringLiteral("确定要取消自动登录吗？")))
        return false;
    if (!AutoLogin::cancel(conf)) {
        SkinMessage1().error(parent, caption, QStringLiteral("无法写入配置文件：") + conf.path());
        return false;
    }
    SkinMessage1().information(parent, caption, QStringLiteral("已取消自动登录!"));
    return true;
}
