#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The commands of the main window: every menu entry with its place, its visibility at
// start and its rights, and the buttons of the navigation bar. The window builds its
// menus from these tables; the rules live here so they hold without a screen.
class MainMenuModel
{
public:
    struct Entry
    {
        QString caption;   // exact caption, also the key other parts look commands up by
        QString parent;    // caption of the menu holding it; empty for the menu bar
        bool shown = true; // visible when the program starts
        bool adminOnly = false;
        bool companyLink = false; // hidden when the maker's name is hidden
        int gateway = 0;          // gateway number a gateway command works on, else 0
        bool isMenu = false;      // holds further entries
    };

    struct NavigationEntry
    {
        QString caption;
        QString hint;
        // The menu entry that runs the same command; empty when the button has its own.
        QString menuCaption;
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
    static QStringList sendingMethodMenus();
    // Whether the menu is enabled under the sending method (0 phone, 1 gateway one,
    // 2 gateway two).
    static bool enabledForSendingMethod(const QString& menuCaption, int sendingMethod);

    // The menu entry the command "短信记录查询(&S)" stands for: it runs the navigation
    // bar's number-location command.
    static QString numberLocationCaption();
};
