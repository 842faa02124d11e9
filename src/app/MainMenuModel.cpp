#include "MainMenuModel.h"

namespace {

using Entry = MainMenuModel::Entry;

Entry menu(const char* caption, const char* parent, bool shown = true, int gateway = 0)
{
    Entry e{QString::fromUtf8(caption), QString::fromUtf8(parent), shown};
    e.isMenu = true;
    e.gateway = gateway;
    return e;
}

Entry item(const char* caption, const char* parent, bool shown = true, int gateway = 0)
{
    Entry e{QString::fromUtf8(caption), QString::fromUtf8(parent), shown};
    e.gateway = gateway;
    return e;
}

Entry adminOnly(Entry e)
{
    e.adminOnly = true;
    return e;
}

Entry companyLink(Entry e)
{
    e.companyLink = true;
    return e;
}

} // namespace

const QVector<MainMenuModel::Entry>& MainMenuModel::entries()
{
    static const QVector<Entry> table = {
            menu("信息(&F)", ""),
            item("客户资料管理(&C)", "信息(&F)"),
            menu("客户资料导入/导出(&G)", "信息(&F)", false),
            item("客户资料导入(&I)", "客户资料导入/导出(&G)"),
            adminOnly(item("客户资料导出(&E)", "客户资料导入/导出(&G)")),
            item("短语库管理(&T)", "信息(&F)"),
            item("备忘录(&B)", "信息(&F)", false),
            item("节日设置(&H)", "信息(&F)", false),
            adminOnly(item("信息设置(&S)", "信息(&F)", false)),
            item("退出系统(&X)", "信息(&F)"),

            menu("短信(&M)", ""),
            item("发送短信(&S)", "短信(&M)"),
            item("发送节日短信(&H)", "短信(&M)"),
            item("发送生日短信(&B)", "短信(&M)"),
            item("短信监控(&M)", "短信(&M)"),
            item("发送方式设置(&P)", "短信(&M)", false),
            item("短信模版设置(&T)", "短信(&M)"),
            menu("短信网关(&N)", "短信(&M)", true, 1),
            item("短信网关设置(&W)", "短信网关(&N)", true, 1),
            item("余额查询(&B)", "短信网关(&N)", true, 1),
            item("修改密码(&P)", "短信网关(&N)", true, 1),
            menu("短信网关二", "短信(&M)", false, 2),
            item("短信网关二设置", "短信网关二", true, 2),
            item("余额查询", "短信网关二", true, 2),
            item("密码修改", "短信网关二", true, 2),
            menu("手机设置(&O)", "短信(&M)", false),
            item("手机设置(&T)", "手机设置(&O)"),
            item("重新连接手机(&R)", "手机设置(&O)"),
            item("查看手机信息(&V)", "手机设置(&O)"),

            menu("商务助理(&A)", "", false),
            item("发送短信(&S)", "商务助理(&A)"),
            item("网络电话(&C)", "商务助理(&A)"),
            item("网络传真(&F)", "商务助理(&A)"),
            item("电话会议(&M)", "商务助理(&A)"),
            item("计费账单查询", "商务助理(&A)"),
            menu("网络设置(&S)", "商务助理(&A)", true, 2),
            item("基本设置", "网络设置(&S)", true, 2),
            item("余额查询", "网络设置(&S)", true, 2),
            item("修改密码", "网络设置(&S)", true, 2),

            menu("查询(&Q)", ""),
            menu("资料查询(&I)", "查询(&Q)"),
            item("客户资料查询(&M)", "资料查询(&I)"),
            item("短信记录查询(&S)", "资料查询(&I)"),
            menu("常用查询(&C)", "查询(&Q)"),
            item("手机号归属地查询(&P)", "常用查询(&C)"),
            item("区号查询(&A)", "常用查询(&C)", false),
            item("常用电话查询(&N)", "常用查询(&C)", false),

            menu("系统(&S)", ""),
            adminOnly(menu("备份/恢复(&B)", "系统(&S)")),
            adminOnly(item("数据备份(&B)", "备份/恢复(&B)")),
            adminOnly(item("数据恢复(&R)", "备份/恢复(&B)")),
            adminOnly(item("压缩数据库(&C)", "备份/恢复(&B)")),
            adminOnly(item("用户管理(&U)", "系统(&S)", false)),
            item("修改登陆密码(&P)", "系统(&S)", false),
            item("取消自动登录(&C)", "系统(&S)", false),

            menu("帮助(&H)", ""),
            item("使用手册(&I)", "帮助(&H)", false),
            item("软件在线升级(&U)", "帮助(&H)", false),
            companyLink(item("访问公司网站(&C)", "帮助(&H)")),
            item("关于(&A)...", "帮助(&H)"),
    };
    return table;
}

const QVector<MainMenuModel::NavigationEntry>& MainMenuModel::navigationEntries()
{
    static const QVector<NavigationEntry> table = {
            {QStringLiteral("发送短信"), QStringLiteral("发送短信并查看今天的短信记录"),
             QStringLiteral("短信监控(&M)")},
            {QStringLiteral("客户资料管理"), QStringLiteral("管理所有客户资料"),
             QStringLiteral("客户资料管理(&C)")},
            {QStringLiteral("新增客户资料"), QStringLiteral("增加客户资料"), {}},
            {QStringLiteral("短信记录查询"), QStringLiteral("查询短信发送和接收记录"), {}},
            {QStringLiteral("客户资料查询"), QStringLiteral("按条件查询客户资料"),
             QStringLiteral("客户资料查询(&M)")},
            {QStringLiteral("手机号码归属地查询"), QStringLiteral("查询手机号码的归属地"), {}},
            {QStringLiteral("短语库管理"), QStringLiteral("管理常用的短语库，发送短信时可随时调出来使用"),
             QStringLiteral("短语库管理(&T)")},
    };
    return table;
}

QVector<MainMenuModel::Entry> MainMenuModel::children(const QString& parentCaption)
{
    QVector<Entry> result;
    for (const Entry& e : entries()) {
        if (e.parent == parentCaption)
            result.append(e);
    }
    return result;
}

bool MainMenuModel::visibleAfterLogin(const Entry& entry, bool administrator, bool hideCompany)
{
    if (entry.adminOnly && !administrator)
        return false;
    if (entry.companyLink && hideCompany)
        return false;
    return entry.shown;
}

QStringList MainMenuModel::sendingMethodMenus()
{
    return {QStringLiteral("手机设置(&O)"), QStringLiteral("短信网关(&N)"), QStringLiteral("短信网关二")};
}

bool MainMenuModel::enabledForSendingMethod(const QString& menuCaption, int sendingMethod)
{
    const int index = sendingMethodMenus().indexOf(menuCaption);
    return index >= 0 && index == sendingMethod;
}

QString MainMenuModel::numberLocationCaption()
{
    return QStringLiteral("手机号码归属地查询");
}
