#pragma once

#include "app/AboutBoxCounter.h"
#include "app/MainMenuModel.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <functional>
#include <map>
#include <optional>

class DialogService;
class IniFile;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSqlQueryModel;
class QToolBox;
class QUrl;
class AppDataModule;
class CommandAction;

// The main window: the frame of the child windows, the menu bar, the navigation bar
// of frequent commands and the status bar. Its creation finishes the program's
// start-up. Other parts of the program attach their windows to its commands, found
// by id through command() and navigationAction().
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Logs the user in: true when LoginSession::current() is set, false when the user
    // chose to leave. Arguments: parent window, connData, why connData could not be
    // opened (empty when it was), conf.ini, product name, whether the administrator's
    // password is still empty.
    using LoginFunction = std::function<bool(QWidget*, const QSqlDatabase&, const QString&, IniFile&,
                                             const QString&, bool)>;

    MainWindow(AppDataModule& dm, LoginFunction login, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up steps of the main window: version.txt, skin, splash, login, rights,
    // database upgrade, catalogues, Config/ and log/, the update's left-over file.
    // A failing step is reported and ends the steps; the window still opens. Returns
    // false only when the user left at the login; the program then ends.
    bool startUp();

    // How long the about box stays up as a splash (2000 ms unless changed).
    void setSplashMilliseconds(int milliseconds) { m_splashMilliseconds = milliseconds; }
    // The running executable, whose "<path>old" left-over an update leaves.
    void setExecutablePath(const QString& path) { m_executablePath = path; }

    // The command of a menu entry; for a submenu (MainCommand::Gateway1Menu) the action
    // that shows and enables it. A command two menus offer is one action. Gateway
    // commands carry their gateway number as data().
    QAction* command(MainCommand id) const;
    // The command of a navigation bar button. Buttons that repeat a menu command
    // trigger that menu's action.
    QAction* navigationAction(NavigationCommand id) const;
    QMenu* menu(MainCommand id) const;

    // Enables exactly the one of "手机设置(&O)", "短信网关(&N)" and "短信网关二" that
    // belongs to the sending method; none while the method changes.
    void applySendingMethod(std::optional<SendingMethod> sendingMethod);

    // Brings the child window of that object name to the front, maximised; when there
    // is none, create(parent) makes it (owned by the frame, freed when closed) and it
    // is shown; without create nullptr.
    QWidget* showChildWindow(const QString& objectName, const std::function<QWidget*(QWidget*)>& create);
    // Adds a child window that lives until the frame goes: closing it only hides it,
    // and showChildWindow() with its object name shows it again. Shown maximised.
    QMdiSubWindow* addLastingChildWindow(QWidget* child);
    QMdiArea* mdiArea() const { return m_mdiArea; }

    // Brings the window forward for a second start: the login or another modal window
    // when one is up, otherwise the main window itself once the user has logged in.
    void bringForward();

    // Shared services of the main window.
    DialogService& dialogService() const;
    QSqlQueryModel* customerFieldsModel() const { return m_qryCustView; }
    QSqlQueryModel* customerGradesModel() const { return m_qryCustGrade; }
    QSqlQueryModel* customerGroupsModel() const { return m_qryCustGrp; }
    // Status texts: the phone and sending state, the short notices.
    QLabel* plStatusSms() const { return m_plStatusSms; }
    QLabel* noticePanel() const { return m_statusPanel2; }
    QLabel* userPanel() const { return m_statusPanel1; }
    QComboBox* cbSkinType() const { return m_cbSkinType; }
    QToolBox* plState() const { return m_plState; }
    // The dial operation offered to the customer windows and directories: the number
    // goes to the desktop as a tel: link, which a softphone or a paired phone takes.
    // Says so in the notice panel when nothing takes such links.
    void dialNumber(const QString& number);
    // A short notice in the status bar's notice panel.
    void showNotice(const QString& text);
    // Every command no subsystem has taken says "此功能尚未开放" when used, rather than
    // doing nothing. Called once all subsystems are wired.
    void announceUnbuiltCommands();

    AppDataModule& dataModule() const { return m_dm; }
    AboutBoxCounter& aboutCounter() { return m_aboutCounter; }
    // "关于(&A)..." from the menu: the about box, modal.
    void showAbout();
    // Opens web pages, documents and tel: links; the desktop's handler unless replaced.
    // Returns whether something took the address.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }

Q_SIGNALS:
    // The user confirmed leaving; the window is about to close.
    void closing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void forEachCommandAction(const std::function<void(CommandAction*)>& visit) const;
    void buildNavigationBar();
    void buildStatusBar();
    void connectOwnCommands();
    void cbSkinTypeChange(int index);
    void showSplash();
    void runStartupSteps();
    void hideAdministratorEntries();
    bool openCatalogue(QSqlQueryModel* model, const QString& sql, std::optional<int> type);
    void openCompanyWeb();

    AppDataModule& m_dm;
    LoginFunction m_login;
    int m_splashMilliseconds = 2000;
    bool m_loggedIn = false;
    QString m_executablePath;
    std::function<bool(const QUrl&)> m_openUrl;
    AboutBoxCounter m_aboutCounter;

    std::map<MainCommand, QAction*> m_commands;
    std::map<MainCommand, QMenu*> m_menus;
    std::map<NavigationCommand, QAction*> m_navigationActions;
    QMdiArea* m_mdiArea = nullptr;
    QToolBox* m_plState = nullptr;
    QFrame* m_bsSkinBevel1 = nullptr;
    QFrame* m_bsSkinBevel2 = nullptr;
    QLabel* m_statusPanel1 = nullptr;
    QLabel* m_plStatusSms = nullptr;
    QLabel* m_statusPanel2 = nullptr;
    QComboBox* m_cbSkinType = nullptr;
    QSqlQueryModel* m_qryCustView = nullptr;
    QSqlQueryModel* m_qryCustGrade = nullptr;
    QSqlQueryModel* m_qryCustGrp = nullptr;
};
