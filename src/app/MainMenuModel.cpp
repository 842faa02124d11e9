/*
 * Holds the main window's menu tree and navigation buttons as static tables, plus the rules for
 * which entries show and which menus are enabled. Entries link to their menu by caption, so
 * children() rebuilds one menu by matching captions exactly, accelerator included. Visibility
 * combines each entry's own flags with the user's rights. The sending method enables one of three
 * menus.
 */
#include "MainMenuModel.h"

namespace {

using Entry = MainMenuModel::Entry;

// Builds a plain command entry; captions are UTF-8 literals, and the parent caption is empty for a
// menu-bar menu.
Entry item(MainCommand id, const char* caption, const char* parent, bool shown = true,
           std::optional<Gateway> gateway = std::nullopt)
{
    Entry e;
    e.id = id;
    e.caption = QString::fromUtf8(caption);
    e.parent = QString::fromUtf8(parent);
    e.shown = shown;
    e.gateway = gateway;
    return e;
}

Entry menu(MainCommand id, const char* caption, const char* parent, bool shown = true,
           std::optional<Gateway> gateway = std::nullopt)
{
    // Same as item, marked as a menu that holds further entries.
    Entry e = item(id, caption, parent, shown, gateway);
    e.isMenu = true;
    return e;
}

// Takes the entry by value and returns the marked copy, so the calls can wrap item() or menu()
// inside the table.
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
    // Built once on first call. Each parent string must equal its menu's caption character for
    // character: a typo leaves the entry out of every menu, and two menus sharing a caption would
    // merge their children. SendSms and Gateway2Balance each appear twice, under different
    // parents. Hiding a menu does not change its children's own shown flag.
    static const QVector<Entry> table = {
            menu(MainCommand::InfoMenu, "信息(&F)", ""),
            item(MainCommand::CustomerManagement, "客户资料管理(&C)", "信息(&F)"),
            menu(MainCommand::CustomerTransferMenu, "客户资料导入/导出(&G)", "信息(&F)", false),
            item(MainCommand::CustomerImport, "客户资料导入(&I)", "客户资料导入/导出(&G)"),
            adminOnly(item(MainCommand::CustomerExport, "客户资料导出(&E)", "客户资料导入/导出(&G)")),
            item(MainCommand::PhraseLibrary, "短语库管理(&T)", "信息(&F)"),
            item(MainCommand::Memo, "备忘录(&B)", "信息(&F)", false),
            item(MainCommand::HolidaySettings, "节日设置(&H)", "信息(&F)", false),
            adminOnly(item(MainCommand::InfoSettings, "信息设置(&S)", "信息(&F)", false)),
            item(MainCommand::Exit, "退出系统(&X)", "信息(&F)"),

            menu(MainCommand::SmsMenu, "短信(&M)", ""),
            item(MainCommand::SendSms, "发送短信(&S)", "短信(&M)"),
            item(MainCommand::SendHolidaySms, "发送节日短信(&H)", "短信(&M)"),
            item(MainCommand::SendBirthdaySms, "发送生日短信(&B)", "短信(&M)"),
            item(MainCommand::SmsMonitor, "短信监控(&M)", "短信(&M)"),
            item(MainCommand::SendingMethodSettings, "发送方式设置(&P)", "短信(&M)", false),
            item(MainCommand::SmsTemplates, "短信模版设置(&T)", "短信(&M)"),
            menu(MainCommand::Gateway1Menu, "短信网关(&N)", "短信(&M)", true, Gateway::Mobile),
            item(MainCommand::Gateway1Settings, "短信网关设置(&W)", "短信网关(&N)", true, Gateway::Mobile),
            item(MainCommand::Gateway1Balance, "余额查询(&B)", "短信网关(&N)", true, Gateway::Mobile),
            item(MainCommand::Gateway1Password, "修改密码(&P)", "短信网关(&N)", true, Gateway::Mobile),
            menu(MainCommand::Gateway2Menu, "短信网关二", "短信(&M)", false, Gateway::Telecom),
            item(MainCommand::Gateway2Settings, "短信网关二设置", "短信网关二", true, Gateway::Telecom),
            item(MainCommand::Gateway2Balance, "余额查询", "短信网关二", true, Gateway::Telecom),
            item(MainCommand::Gateway2Password, "密码修改", "短信网关二", true, Gateway::Telecom),
            menu(MainCommand::PhoneMenu, "手机设置(&O)", "短信(&M)", false),
            item(MainCommand::PhoneSettings, "手机设置(&T)", "手机设置(&O)"),
            item(MainCommand::PhoneReconnect, "重新连接手机(&R)", "手机设置(&O)"),
            item(MainCommand::PhoneInformation, "查看手机信息(&V)", "手机设置(&O)"),

            menu(MainCommand::BusinessMenu, "商务助理(&A)", "", false),
            item(MainCommand::SendSms, "发送短信(&S)", "商务助理(&A)"),
            item(MainCommand::NetworkCall, "网络电话(&C)", "商务助理(&A)"),
            item(MainCommand::NetworkFax, "网络传真(&F)", "商务助理(&A)"),
            item(MainCommand::Conference, "电话会议(&M)", "商务助理(&A)"),
            item(MainCommand::BillingLog, "计费账单查询", "商务助理(&A)"),
            menu(MainCommand::NetworkSettingsMenu, "网络设置(&S)", "商务助理(&A)", true, Gateway::Telecom),
            item(MainCommand::NetworkBasicSettings, "基本设置", "网络设置(&S)", true, Gateway::Telecom),
            item(MainCommand::Gateway2Balance, "余额查询", "网络设置(&S)", true, Gateway::Telecom),
            item(MainCommand::NetworkPassword, "修改密码", "网络设置(&S)", true, Gateway::Telecom),

            menu(MainCommand::QueryMenu, "查询(&Q)", ""),
            menu(MainCommand::DataQueryMenu, "资料查询(&I)", "查询(&Q)"),
            item(MainCommand::CustomerQuery, "客户资料查询(&M)", "资料查询(&I)"),
            item(MainCommand::SmsRecordQuery, "短信记录查询(&S)", "资料查询(&I)"),
            menu(MainCommand::CommonQueryMenu, "常用查询(&C)", "查询(&Q)"),
            item(MainCommand::NumberLocationQuery, "手机号归属地查询(&P)", "常用查询(&C)"),
            item(MainCommand::AreaCodeQuery, "区号查询(&A)", "常用查询(&C)", false),
            item(MainCommand::CommonPhoneQuery, "常用电话查询(&N)", "常用查询(&C)", false),

            menu(MainCommand::SystemMenu, "系统(&S)", ""),
            adminOnly(menu(MainCommand::BackupMenu, "备份/恢复(&B)", "系统(&S)")),
            adminOnly(item(MainCommand::Backup, "数据备份(&B)", "备份/恢复(&B)")),
            adminOnly(item(MainCommand::Restore, "数据恢复(&R)", "备份/恢复(&B)")),
            adminOnly(item(MainCommand::CompactDatabase, "压缩数据库(&C)", "备份/恢复(&B)")),
            adminOnly(item(MainCommand::UserManagement, "用户管理(&U)", "系统(&S)", false)),
            item(MainCommand::ChangeLoginPassword, "修改登陆密码(&P)", "系统(&S)", false),
            item(MainCommand::CancelAutoLogin, "取消自动登录(&C)", "系统(&S)", false),

            menu(MainCommand::HelpMenu, "帮助(&H)", ""),
            item(MainCommand::Manual, "使用手册(&I)", "帮助(&H)", false),
            item(MainCommand::OnlineUpdate, "软件在线升级(&U)", "帮助(&H)", false),
            companyLink(item(MainCommand::CompanyWeb, "访问公司网站(&C)", "帮助(&H)")),
            item(MainCommand::About, "关于(&A)...", "帮助(&H)"),
    };
    // References into this table stay valid for the life of the program.
    return table;
}

const QVector<MainMenuModel::NavigationEntry>& MainMenuModel::navigationEntries()
{
    // The SendSms button runs SmsMonitor; NewCustomer and NumberLocation carry no menu command.
    static const QVector<NavigationEntry> table = {
            {NavigationCommand::SendSms, QStringLiteral("发送短信"),
             QStringLiteral("发送短信并查看今天的短信记录"), MainCommand::SmsMonitor},
            {NavigationCommand::CustomerManagement, QStringLiteral("客户资料管理"),
             QStringLiteral("管理所有客户资料"), MainCommand::CustomerManagement},
            {NavigationCommand::NewCustomer, QStringLiteral("新增客户资料"), QStringLiteral("增加客户资料"),
             std::nullopt},
            {NavigationCommand::SmsRecordQuery, QStringLiteral("短信记录查询"),
             QStringLiteral("查询短信发送和接收记录"), MainCommand::SmsRecordQuery},
            {NavigationCommand::CustomerQuery, QStringLiteral("客户资料查询"),
             QStringLiteral("按条件查询客户资料"), MainCommand::CustomerQuery},
            {NavigationCommand::NumberLocation, QStringLiteral("手机号码归属地查询"),
             QStringLiteral("查询手机号码的归属地"), std::nullopt},
            {NavigationCommand::PhraseLibrary, QStringLiteral("短语库管理"),
             QStringLiteral("管理常用的短语库，发送短信时可随时调出来使用"), MainCommand::PhraseLibrary},
    };
    return table;
}

// Scans the whole table and keeps table order. An empty caption returns the menu-bar menus; an
// unknown caption returns an empty list.
QVector<MainMenuModel::Entry> MainMenuModel::children(const QString& parentCaption)
{
    QVector<Entry> result;
    for (const Entry& e : entries()) {
        if (e.parent == parentCaption)
            result.append(e);
    }
    return result;
}

// The rights checks override shown. For example, UserManagement is adminOnly and not shown, so it
// is hidden for everyone. A companyLink entry is hidden when hideCompany is set, even for an
// administrator. The result concerns the entry alone; a hidden parent menu still hides it on
// screen.
bool MainMenuModel::visibleAfterLogin(const Entry& entry, bool administrator, bool hideCompany)
{
    if (entry.adminOnly && !administrator)
        return false;
    if (entry.companyLink && hideCompany)
        return false;
    return entry.shown;
}

QVector<MainCommand> MainMenuModel::sendingMethodMenus()
{
    // Order: phone, first gateway, second gateway.
    return {MainCommand::PhoneMenu, MainCommand::Gateway1Menu, MainCommand::Gateway2Menu};
}

bool MainMenuModel::enabledForSendingMethod(MainCommand menu, std::optional<SendingMethod> sendingMethod)
{
    // With no method, all three menus are disabled.
    if (!sendingMethod)
        return false;
    switch (*sendingMethod) {
    case SendingMethod::Phone:
        return menu == MainCommand::PhoneMenu;
    case SendingMethod::MobileGateway:
        return menu == MainCommand::Gateway1Menu;
    case SendingMethod::TelecomGateway:
        return menu == MainCommand::Gateway2Menu;
    }
    // Reached only for a value outside the three named methods, which enables nothing.
    return false;
}
