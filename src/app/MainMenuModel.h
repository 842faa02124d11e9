#pragma once

#include "core/SendingMethod.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The main window's commands. Other parts of the program find a command by its id,
// never by its caption; a command that two menus offer is one id.
enum class MainCommand {
    InfoMenu,
    CustomerManagement,
    CustomerTransferMenu,
    CustomerImport,
    CustomerExport,
    PhraseLibrary,
    Memo,
    HolidaySettings,
    InfoSettings,
    Exit,
    SmsMenu,
    SendSms,
    SendHolidaySms,
    SendBirthdaySms,
    SmsMonitor,
    SendingMethodSettings,
    SmsTemplates,
    Gateway1Menu,
    Gateway1Settings,
    Gateway1Balance,
    Gateway1Password,
    Gateway2Menu,
    Gateway2Settings,
    Gateway2Balance,
    Gateway2Password,
    PhoneMenu,
    PhoneSettings,
    PhoneReconnect,
    PhoneInformation,
    BusinessMenu,
    NetworkCall,
    NetworkFax,
    Conference,
    BillingLog,
    NetworkSettingsMenu,
    NetworkBasicSettings,
    NetworkPassword,
    QueryMenu,
    DataQueryMenu,
    CustomerQuery,
    SmsRecordQuery,
    CommonQueryMenu,
    NumberLocationQuery,
    AreaCodeQuery,
    CommonPhoneQuery,
    SystemMenu,
    BackupMenu,
    Backup,
    Restore,
    CompactDatabase,
    UserManagement,
    ChangeLoginPassword,
    CancelAutoLogin,
    HelpMenu,
    Manual,
    OnlineUpdate,
    CompanyWeb,
    About,
};

// The buttons of the navigation bar.
enum class NavigationCommand {
    SendSms,
    CustomerManagement,
    NewCustomer,
    SmsRecordQuery,
    CustomerQuery,
    NumberLocation,
    PhraseLibrary,
};

// The commands of the main window: every menu entry with its place, its visibility at
// start and its rights, and the buttons of the navigation bar. The window builds its
// menus from these tables; the rules live here so they hold without a screen.
class MainMenuModel
{
public:
    struct Entry
    {
        MainCommand id{};
        QString caption;
        QString parent;    // caption of the menu holding it; empty for the menu bar
        bool shown = true; // visible when the program starts
        bool adminOnly = false;
        bool companyLink = false;       // hidden when the maker's name is hidden
        std::optional<Gateway> gateway; // the gateway a gateway command works on
        bool isMenu = false;            // holds further entries
    };

    struct NavigationEntry
    {
        NavigationCommand id;
        QString caption;
        QString hint;
        // The menu command the button runs; none when the button has its own.
        std::optional<MainCommand> menuCommand;
    };

    // Parents come before their entries, in menu order. A command that two menus
    // offer ("发送短信(&S)", the second gateway's "余额查询") is listed under both and
    // is one command.
    static const QVector<Entry>& entries();
    static const QVector<NavigationEntry>& navigationEntries();

    // The entries of one menu, in order.
    static QVector<Entry> children(const QString& parentCaption);
    // Whether the entry is visible after the start-up's rights check.
    static bool visibleAfterLogin(const Entry& entry, bool administrator, bool hideCompany);

    // The three menus of which the sending method enables exactly one.
    static QVector<MainCommand> sendingMethodMenus();
    // Whether the menu is enabled under the sending method; none enables no menu (while
    // the method changes).
    static bool enabledForSendingMethod(MainCommand menu, std::optional<SendingMethod> sendingMethod);
};
