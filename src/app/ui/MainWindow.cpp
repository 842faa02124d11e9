/*
 * Builds the main window from MainMenuModel: menu commands keyed by MainCommand, navigation
 * buttons keyed by NavigationCommand, a child-window area and a status bar with a skin picker.
 * startUp then writes the version file, applies the saved skin, shows the splash and runs the
 * login; only after a successful login does it hide administrator entries, upgrade the database
 * when needed and load the catalogues. Each CommandAction notes its receiver count when built, so
 * announceUnbuiltCommands can later give a notice to any command no subsystem connected. The
 * chosen skin is saved to conf.ini on destruction.
 */
#include "MainWindow.h"

#include "AboutDialog.h"
#include "CommandAction.h"
#include "SkinStyle.h"
#include "app/AppDataModule.h"
#include "app/MainMenuModel.h"
#include "app/StartupFiles.h"
#include "core/AppConfig.h"
#include "core/LoginSession.h"
#include "db/MainUpgrade.h"
#include "db/SysParams.h"
#include "util/IniFile.h"
#include "util/ui/DialogService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The smallest size a child window takes when the area restores it from maximised.
constexpr QSize minimumNormalChildSize(640, 480);

QString systemCaption()
{
    return QStringLiteral("系统提示：");
}

QStyle::StandardPixmap navigationIcon(int index)
{
    static const QStyle::StandardPixmap icons[] = {
            QStyle::SP_MessageBoxInformation,  QStyle::SP_DirHomeIcon,
            QStyle::SP_FileDialogNewFolder,    QStyle::SP_FileDialogDetailedView,
            QStyle::SP_FileDialogContentsView, QStyle::SP_MessageBoxQuestion,
            QStyle::SP_FileDialogListView,
    };
    // The index wraps: with seven icons, the eighth button reuses the first.
    return icons[index % std::size(icons)];
}

} // namespace

// Every URL this window opens (web page, manual, tel link) goes through m_openUrl, which defaults
// to the desktop's URL handler.
MainWindow::MainWindow(AppDataModule& dm, LoginFunction login, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , m_login(std::move(login))
    , m_executablePath(QCoreApplication::applicationFilePath())
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("MainForm"));
    resize(1024, 700);
    // Placed before it is first shown, so the login window (centred on it) sits in the
    // middle of the screen too.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bsSkinBevel1 = new QFrame(central);
    m_bsSkinBevel1->setObjectName(QStringLiteral("bsSkinBevel1"));
    m_bsSkinBevel1->setFrameShape(QFrame::HLine);
    m_bsSkinBevel2 = new QFrame(central);
    m_bsSkinBevel2->setObjectName(QStringLiteral("bsSkinBevel2"));
    m_bsSkinBevel2->setFrameShape(QFrame::HLine);
    column->addWidget(m_bsSkinBevel1);
    column->addWidget(m_bsSkinBevel2);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_plState = new QToolBox(central);
    m_plState->setObjectName(QStringLiteral("plState"));
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    row->addWidget(m_plState);
    row->addWidget(m_mdiArea, 1);
    column->addLayout(row, 1);
    setCentralWidget(central);

    m_qryCustView = new QSqlQueryModel(this);
    m_qryCustGrade = new QSqlQueryModel(this);
    m_qryCustGrp = new QSqlQueryModel(this);

    // Menus are built before the navigation bar, whose buttons look up menu commands by id, and
    // both are built before connectOwnCommands.
    buildMenus();
    buildNavigationBar();
    buildStatusBar();
    // Receiver counts are recorded here, before any subsystem connects; connectOwnCommands runs
    // afterwards, so its connections count as wired. Submenu actions are plain QActions and are
    // skipped.
    for (const auto& [id, action] : m_commands) {
        if (!action->menu())
            static_cast<CommandAction*>(action)->markUnwired();
    }
    connectOwnCommands();
}

MainWindow::~MainWindow()
{
    IniFile& conf = m_dm.conf();
    const int skin = m_dm.config().skinIndex();
    // A conf.ini that already holds the value is left untouched.
    if (!conf.valueExists(QStringLiteral("other"), QStringLiteral("SkinIndex"))
        || conf.readString(QStringLiteral("other"), QStringLiteral("SkinIndex")) != QString::number(skin))
        conf.writeInteger(QStringLiteral("other"), QStringLiteral("SkinIndex"), skin);
}

void MainWindow::buildMenus()
{
    // Parents are found by caption among the menus already built, so entries() must list a menu
    // before its children; a submenu whose parent is not found goes on the menu bar, and a command
    // whose parent is not found goes on no menu.
    QHash<QString, QMenu*> menusByCaption;
    for (const MainMenuModel::Entry& entry : MainMenuModel::entries()) {
        QMenu* parentMenu = entry.parent.isEmpty() ? nullptr : menusByCaption.value(entry.parent);
        if (entry.isMenu) {
            auto* submenu = new QMenu(entry.caption, this);
            if (parentMenu)
                parentMenu->addMenu(submenu);
            else
                menuBar()->addMenu(submenu);
            QAction* action = submenu->menuAction();
            action->setVisible(entry.shown);
            if (entry.gateway)
                action->setData(toInt(*entry.gateway));
            menusByCaption.insert(entry.caption, submenu);
            m_menus[entry.id] = submenu;
            m_commands[entry.id] = action;
            continue;
        }
        // One command id may appear under several menus: the first entry makes the action and sets
        // its visibility and data, and later entries only add the same action to their menu.
        QAction*& action = m_commands[entry.id];
        if (!action) {
            action = new CommandAction(entry.caption, this);
            action->setVisible(entry.shown);
            if (entry.gateway)
                action->setData(toInt(*entry.gateway));
        }
        if (parentMenu)
            parentMenu->addAction(action);
    }
}

void MainWindow::buildNavigationBar()
{
    auto* page = new QWidget(m_plState);
    page->setObjectName(QStringLiteral("bsSkinButtonsBar2"));
    auto* buttons = new QVBoxLayout(page);
    buttons->setContentsMargins(0, 6, 0, 6);
    buttons->setSpacing(6);
    int index = 0;
    for (const MainMenuModel::NavigationEntry& entry : MainMenuModel::navigationEntries()) {
        auto* action = new CommandAction(style()->standardIcon(navigationIcon(index++)), entry.caption, this);
        action->setToolTip(entry.hint);
        action->setStatusTip(entry.hint);
        m_navigationActions[entry.id] = action;

        auto* button = new QToolButton(page);
        button->setObjectName(QStringLiteral("navigationButton"));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button);

        // A button that repeats a menu command is taken: the menu command answers for it.
        action->markUnwired();
        if (entry.menuCommand) {
            QAction* menuCommand = command(*entry.menuCommand);
            // Triggering the menu command runs all its handlers, including the not-yet-open notice
            // when no subsystem took it; the button itself counts as wired, so the notice never
            // shows twice.
            connect(action, &QAction::triggered, menuCommand, [menuCommand] { menuCommand->trigger(); });
        }
    }
    buttons->addStretch(1);
    m_plState->addItem(page, QStringLiteral("常用功能"));
    // runStartupSteps sets the same 130 pixels again after login.
    m_plState->setFixedWidth(130);
    // The bar has a fixed width; the longest caption is clipped rather than scrolled.
    for (QScrollArea* area : m_plState->findChildren<QScrollArea*>())
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    m_statusPanel1 = new QLabel(bar);
    m_statusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    m_statusPanel1->setFixedWidth(121);
    m_plStatusSms = new QLabel(bar);
    m_plStatusSms->setObjectName(QStringLiteral("plStatusSms"));
    auto* skinPanel = new QWidget(bar);
    skinPanel->setObjectName(QStringLiteral("bsSkinPanel1"));
    auto* skinRow = new QHBoxLayout(skinPanel);
    skinRow->setContentsMargins(4, 0, 4, 0);
    skinRow->addWidget(new QLabel(QStringLiteral("界面风格"), skinPanel));
    m_cbSkinType = new QComboBox(skinPanel);
    m_cbSkinType->setObjectName(QStringLiteral("cbSkinType"));
    m_cbSkinType->addItems(SkinStyle::names());
    skinRow->addWidget(m_cbSkinType);
    m_statusPanel2 = new QLabel(bar);
    m_statusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    m_statusPanel2->setFixedWidth(168);

    bar->addWidget(m_statusPanel1);
    // The user and notice panels have fixed widths; the SMS panel takes the slack through stretch
    // 1.
    bar->addWidget(m_plStatusSms, 1);
    bar->addWidget(skinPanel);
    bar->addWidget(m_statusPanel2);
}

void MainWindow::connectOwnCommands()
{
    // Exit goes through close(), so the confirmation in closeEvent also guards the menu.
    connect(command(MainCommand::Exit), &QAction::triggered, this, &QWidget::close);
    connect(command(MainCommand::About), &QAction::triggered, this, &MainWindow::showAbout);
    connect(command(MainCommand::CompanyWeb), &QAction::triggered, this, &MainWindow::openCompanyWeb);
    connect(command(MainCommand::Manual), &QAction::triggered, this, [this] {
        m_openUrl(QUrl::fromLocalFile(m_dm.config().applicationDirectory()
                                      + QStringLiteral("软件使用手册.doc")));
    });
    // The record-query menu command forwards to the navigation action MainMenuModel names, so both
    // run the same handlers.
    QAction* numberLocation = navigationAction(MainMenuModel::smsRecordQueryTarget());
    connect(command(MainCommand::SmsRecordQuery), &QAction::triggered, numberLocation,
            [numberLocation] { numberLocation->trigger(); });
    // Connected after the items are added, so the combo's move to index 0 during construction
    // sends no signal; startUp applies the saved skin itself.
    connect(m_cbSkinType, &QComboBox::currentIndexChanged, this, &MainWindow::cbSkinTypeChange);
}

bool MainWindow::startUp()
{
    AppConfig& config = m_dm.config();

    // A version file that cannot be written is reported but does not stop the start.
    if (!StartupFiles::writeVersionFile(m_dm.homePath(), config.fileVersion()))
        dialogService().error(this, systemCaption(),
                              QStringLiteral("无法写入") + config.applicationDirectory()
                                      + QStringLiteral("version.txt"));

    const int skin = config.skinIndex();
    // setCurrentIndex sends no signal when the index is unchanged, so in that case the skin is
    // applied by a direct call; for example, a saved 0 with the combo already at 0.
    if (m_cbSkinType->currentIndex() == skin)
        cbSkinTypeChange(skin);
    else
        m_cbSkinType->setCurrentIndex(skin);

    showSplash();

    // The login receives the connection, any connection error and conf.ini, with pwflag 1 passed
    // as true. A false result ends startUp before any database work, and main then exits.
    if (!m_login(this, m_dm.connData(), m_dm.connectionError(), m_dm.conf(), config.productName(),
                 config.pwflag() == 1))
        return false;
    // Set only after a successful login; until then bringForward will not show this window.
    m_loggedIn = true;

    hideAdministratorEntries();
    runStartupSteps();
    return true;
}

void MainWindow::runStartupSteps()
{
    AppConfig& config = m_dm.config();
    const QSqlDatabase db = m_dm.connData();

    // The upgrade runs only when the customer-field parameters are missing; their presence is
    // taken to mean an upgraded database.
    if (!SysParams::exists(db, SysParams::CustomerFields)) {
        QString error;
        if (!MainUpgrade::run(db, &error)) {
            dialogService().error(this, systemCaption(), QStringLiteral("数据库升级失败：") + error);
            // Each failing step reports and returns, and the later steps do not run; startUp still
            // returns true.
            return;
        }
    }
    if (!openCatalogue(m_qryCustView,
                       QStringLiteral("select * from sys_params where param_type_id=:type order by presave3"),
                       SysParams::CustomerFields))
        return;

    QString error;
    if (!StartupFiles::createDirectories(m_dm.homePath(), &error)) {
        dialogService().error(this, systemCaption(), error);
        return;
    }

    if (!openCatalogue(m_qryCustGrade, QStringLiteral("select * from sys_params where param_type_id=:type"),
                       SysParams::CustomerGrades)
        || !openCatalogue(m_qryCustGrp, QStringLiteral("select * from cust_group"), std::nullopt))
        return;

    StartupFiles::removeLeftoverExecutable(m_executablePath);

    m_plState->setFixedWidth(130);
    m_plState->setCurrentIndex(0);

    if (config.hideCompany()) {
        command(MainCommand::CompanyWeb)->setVisible(false);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessaly"));
        setWindowTitle(QStringLiteral("Tessaly"));
    }

    // Clears the count that showSplash added, so later counting covers only the about boxes.
    m_aboutCounter.reset();
}

bool MainWindow::openCatalogue(QSqlQueryModel* model, const QString& sql, std::optional<int> type)
{
    // Forward-only is turned off so the model can move back through the rows.
    QSqlQuery query(m_dm.connData());
    query.setForwardOnly(false);
    bool ok = query.prepare(sql);
    if (ok && type)
        query.bindValue(QStringLiteral(":type"), *type);
    ok = ok && query.exec();
    if (!ok) {
        dialogService().error(this, systemCaption(), query.lastError().text());
        return false;
    }
    // The model takes the executed query; a failed prepare or exec leaves the model's previous
    // contents as they were.
    model->setQuery(std::move(query));
    return true;
}

void MainWindow::hideAdministratorEntries()
{
    const bool administrator = LoginSession::current().isAdministrator();
    const bool hideCompany = m_dm.config().hideCompany();
    for (const MainMenuModel::Entry& entry : MainMenuModel::entries()) {
        // Only entries marked adminOnly are checked, and this code only ever hides them.
        if (entry.adminOnly && !MainMenuModel::visibleAfterLogin(entry, administrator, hideCompany))
            command(entry.id)->setVisible(false);
    }
}

void MainWindow::showSplash()
{
    AboutDialog splash(m_dm.config());
    m_aboutCounter.countCreation();
    splash.show();
    splash.repaint();
    // One pass of events, so the splash is mapped and painted even when it is not
    // kept up; the time it stays up is waited for below.
    QCoreApplication::processEvents();
    // With zero or less, only the single event pass happens. The local loop does not process user
    // input, so a click cannot close the splash before its time is up.
    if (m_splashMilliseconds > 0) {
        QEventLoop wait;
        QTimer::singleShot(m_splashMilliseconds, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void MainWindow::showAbout()
{
    AboutDialog about(m_dm.config(), this);
    connect(&about, &AboutDialog::webPageRequested, this, [this](const QUrl& url) { m_openUrl(url); });
    // When the counter reports true, the company web page is opened along with the box.
    if (m_aboutCounter.countCreation())
        openCompanyWeb();
    about.exec();
}

void MainWindow::openCompanyWeb()
{
    m_openUrl(QUrl::fromUserInput(m_dm.config().companyWeb()));
}

void MainWindow::cbSkinTypeChange(int index)
{
    // Applies the style, the child area's background and the bevels, which show for every skin but
    // index 0, then stores the index in the configuration; the destructor writes it to conf.ini.
    SkinStyle::apply(index);
    m_mdiArea->setBackground(SkinStyle::workspaceColor(index));
    const bool bevels = index != 0;
    m_bsSkinBevel1->setVisible(bevels);
    m_bsSkinBevel2->setVisible(bevels);
    m_dm.config().setSkinIndex(index);
}

QAction* MainWindow::command(MainCommand id) const
{
    const auto found = m_commands.find(id);
    return found != m_commands.end() ? found->second : nullptr;
}

QAction* MainWindow::navigationAction(NavigationCommand id) const
{
    const auto found = m_navigationActions.find(id);
    return found != m_navigationActions.end() ? found->second : nullptr;
}

QMenu* MainWindow::menu(MainCommand id) const
{
    const auto found = m_menus.find(id);
    return found != m_menus.end() ? found->second : nullptr;
}

void MainWindow::applySendingMethod(std::optional<SendingMethod> sendingMethod)
{
    // Each sending-method menu is enabled or disabled according to the method; with nullopt,
    // MainMenuModel decides for the case of no method.
    for (const MainCommand menuId : MainMenuModel::sendingMethodMenus())
        command(menuId)->setEnabled(MainMenuModel::enabledForSendingMethod(menuId, sendingMethod));
}

QWidget* MainWindow::showChildWindow(const QString& objectName,
                                     const std::function<QWidget*(QWidget*)>& create)
{
    // A child is found by the object name given at its creation, so this path makes at most one
    // window per name, and a reused window comes back maximised.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == objectName) {
            // A lasting window that was closed is hidden together with its frame.
            sub->widget()->show();
            sub->showMaximized();
            m_mdiArea->setActiveSubWindow(sub);
            return sub->widget();
        }
    }
    if (!create)
        return nullptr;
    QWidget* child = create(m_mdiArea);
    child->setObjectName(objectName);
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(child);
    // Windows made here delete themselves on close and are made again on the next call.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // For example, a 300x200 size hint becomes 640x480, and 800x300 becomes 800x480.
    sub->resize(sub->sizeHint().expandedTo(minimumNormalChildSize));
    sub->show();
    return child;
}

QMdiSubWindow* MainWindow::addLastingChildWindow(QWidget* child)
{
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(child);
    // The frame the area makes deletes itself on close unless told otherwise.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // The area restores a maximised window when another one comes up maximised; without a
    // normal size of its own it would shrink to its frame.
    sub->resize(sub->sizeHint().expandedTo(minimumNormalChildSize));
    sub->showMaximized();
    return sub;
}

void MainWindow::bringForward()
{
    // An open modal dialog is raised instead, since the main window behind it takes no input.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->showNormal();
        modal->raise();
        modal->activateWindow();
        return;
    }
    // Before the login the main window must not be reachable.
    if (!m_loggedIn)
        return;
    // A minimised window needs showNormal to come back; show alone would leave it minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

DialogService& MainWindow::dialogService() const
{
    return ::dialogService();
}

void MainWindow::dialNumber(const QString& number)
{
    // Builds a tel URL with the trimmed number as its path, so " 12345 " becomes tel:12345; the
    // desktop's tel handler decides what happens next.
    QUrl link;
    link.setScheme(QStringLiteral("tel"));
    link.setPath(number.trimmed());
    if (!m_openUrl(link))
        showNotice(QStringLiteral("没有可以拨号的程序"));
}

void MainWindow::forEachCommandAction(const std::function<void(CommandAction*)>& visit) const
{
    // A submenu's action belongs to its menu; every other command is ours.
    for (const auto& [id, action] : m_commands) {
        if (!action->menu())
            visit(static_cast<CommandAction*>(action));
    }
    for (const auto& [id, action] : m_navigationActions)
        visit(static_cast<CommandAction*>(action));
}

void MainWindow::showNotice(const QString& text)
{
    m_statusPanel2->setText(text);
}

// Must run after wireSubsystems: any command with no receivers beyond those counted by markUnwired
// gets a notice handler. A second run adds nothing, because the first notice handler itself counts
// as a receiver.
void MainWindow::announceUnbuiltCommands()
{
    forEachCommandAction([this](CommandAction* action) {
        if (!action->isWired())
            connect(action, &QAction::triggered, this,
                    [this] { showNotice(QStringLiteral("此功能尚未开放")); });
    });
}

void MainWindow::showEvent(QShowEvent* event)
{
    // The title and user name are refreshed on every show, after the login has set the session.
    setWindowTitle(m_dm.config().productName());
    m_statusPanel1->setText(QStringLiteral("登陆用户：") + LoginSession::current().userName);
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Declining keeps the window open and emits nothing.
    if (!dialogService().question(this, QStringLiteral("提示"), QStringLiteral("确定要退出吗？"))) {
        event->ignore();
        return;
    }
    // Emitted only after the user confirms; main connects it to stopping the SMS engine while the
    // window still exists.
    Q_EMIT closing();
    event->accept();
}
