/*
 * Builds the SMS monitor: a compose area with three gateway buttons, above a tab widget that holds
 * the quick contacts page, today's SMS records and the gateway monitor. The monitor page shows
 * three sortable tables over the engine's outgoing and incoming lists and the phones' event log.
 * Each table sits behind a proxy whose sort follows a MonitorListSort read from the phone
 * settings. The outgoing and incoming group titles are taken from the engine on every
 * countersChanged. The today page reloads the current day whenever it is shown.
 */
#include "SmsMonitorWindow.h"

#include "QuickContactsPage.h"
#include "core/LoginSession.h"
#include "engine/MonitorListSort.h"
#include "engine/SmsEngine.h"
#include "engine/SmsListModel.h"
#include "messaging/ui/ComposeArea.h"
#include "messaging/ui/SmsRecordPanel.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"
#include "util/Clock.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The columns that take the width the others leave.
constexpr int smsContentColumn = 0;
constexpr int logEventColumn = 2;

} // namespace

// Each list keeps its own sort state, read from the phone settings by list kind. The group boxes
// start without a parent and are reparented when they go into the monitor page's layout.
SmsMonitorWindow::SmsMonitorWindow(SmsEngine& engine, PhoneConnections& phones, const QSqlDatabase& db,
                                   QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_outgoingSort(
              std::make_unique<MonitorListSort>(phones.settings(), SmsServerSettings::SortList::Outgoing))
    , m_incomingSort(
              std::make_unique<MonitorListSort>(phones.settings(), SmsServerSettings::SortList::Incoming))
    , m_logSort(std::make_unique<MonitorListSort>(phones.settings(), SmsServerSettings::SortList::GatewayLog))
    , m_composeArea(new ComposeArea(db, SmsComposition::Place::Monitor, this))
    , m_pages(new QTabWidget(this))
    , m_outgoingGroup(new QGroupBox(QStringLiteral("短信发送日志")))
    , m_incomingGroup(new QGroupBox(QStringLiteral("接收短信日志")))
    , m_logGroup(new QGroupBox(QStringLiteral("短信网关日志")))
{
    setObjectName(QStringLiteral("FrmGateway"));
    setWindowTitle(QStringLiteral("发送短信"));

    // The extra buttons go into the compose area's own button row, and the compose area owns them.
    const auto addButton = [this](const char* name, const QString& text) {
        auto* button = new QPushButton(text, m_composeArea);
        button->setObjectName(QLatin1String(name));
        m_composeArea->buttonRow()->addWidget(button);
        return button;
    };
    // Account settings and balance are only forwarded as signals, for the installer to handle; the
    // receive button calls the engine directly.
    connect(addButton("btAccount", QStringLiteral("帐号设置")), &QPushButton::clicked, this,
            &SmsMonitorWindow::accountSettingsRequested);
    connect(addButton("btBalance", QStringLiteral("余额查询")), &QPushButton::clicked, this,
            &SmsMonitorWindow::balanceRequested);
    connect(addButton("btReceive", QStringLiteral("接收短信")), &QPushButton::clicked, this,
            [this] { m_engine.receiveFromGateway(); });

    auto* layout = new QVBoxLayout(this);
    // The compose area and the pages share height in the ratio 2 to 5.
    layout->addWidget(m_composeArea, 2);
    layout->addWidget(m_pages, 5);
    // Tabs appear in build order: quick contacts at index 0, today's records at 1, the monitor at
    // 2.
    buildQuickContactsPage(db);
    buildTodayPage(db);
    auto* monitor = new QWidget;
    auto* monitorLayout = new QVBoxLayout(monitor);
    monitorLayout->addWidget(m_outgoingGroup, 2);
    monitorLayout->addWidget(m_incomingGroup, 1);
    monitorLayout->addWidget(m_logGroup, 1);
    m_pages->addTab(monitor, QStringLiteral("短信网关监控"));

    auto* outgoing = new QSortFilterProxyModel(this);
    outgoing->setSourceModel(&m_engine.outgoingList());
    // The device column is hidden in both SMS lists; the log passes -1, which hides no column.
    m_outgoingView = makeList(m_outgoingGroup, outgoing, m_outgoingSort.get(), SmsListModel::deviceColumn,
                              smsContentColumn);
    m_outgoingView->setObjectName(QStringLiteral("OutgoingSMSListView"));
    auto* incoming = new QSortFilterProxyModel(this);
    incoming->setSourceModel(&m_engine.incomingList());
    m_incomingView = makeList(m_incomingGroup, incoming, m_incomingSort.get(), SmsListModel::deviceColumn,
                              smsContentColumn);
    m_incomingView->setObjectName(QStringLiteral("IncomingSMSListView"));
    auto* log = new QSortFilterProxyModel(this);
    log->setSourceModel(&phones.eventLog());
    m_logView = makeList(m_logGroup, log, m_logSort.get(), -1, logEventColumn);
    m_logView->setObjectName(QStringLiteral("LogListView"));
    // From here on, the log group's visibility follows the event log.
    m_logGroup->setVisible(phones.eventLog().groupVisible());
    connect(&phones.eventLog(), &EngineEventLog::groupVisibleChanged, m_logGroup, &QGroupBox::setVisible);

    connect(&m_engine, &SmsEngine::countersChanged, this, &SmsMonitorWindow::refreshCounters);
    // Opens on quick contacts. The counters are filled once now, so the titles are right before
    // the first countersChanged.
    m_pages->setCurrentIndex(0);
    refreshCounters();
}

SmsMonitorWindow::~SmsMonitorWindow() = default;

void SmsMonitorWindow::buildQuickContactsPage(const QSqlDatabase& db)
{
    // The logged-in user's id is read once, when the window is built.
    m_quickContacts = new QuickContactsPage(db, LoginSession::current().userId);
    m_pages->addTab(m_quickContacts, QStringLiteral("常用联系人"));
    // A contact picked for sending becomes a recipient in this window's compose area.
    connect(m_quickContacts, &QuickContactsPage::sendRequested, m_composeArea, &ComposeArea::appendRecipient);
}

void SmsMonitorWindow::buildTodayPage(const QSqlDatabase& db)
{
    // Created without a parent; addTab reparents it.
    m_today = new SmsRecordPanel(db);
    // The day's query stands in for the criteria; the quick search and the status
    // list still filter the rows read.
    m_today->setCriteriaVisible(false);
    m_pages->addTab(m_today, QStringLiteral("今日短信记录"));
    // Filled once here; the Show filter installed below reloads it afterwards.
    showToday();
    // Shown means both chosen among the pages and brought back with the window.
    m_today->installEventFilter(this);
}

bool SmsMonitorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Each showing reloads the page, so a page shown after midnight picks up the new day. The
    // event is still passed on, not consumed.
    if (watched == m_today && event->type() == QEvent::Show)
        showToday();
    return QWidget::eventFilter(watched, event);
}

void SmsMonitorWindow::showToday()
{
    // Read from Clock on every call, so the title and the records follow the current day.
    const QDate today = Clock::today();
    m_today->setTitle(today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  最近500条短信 "));
    m_today->showLatestOfDay(today);
}

QTableView* SmsMonitorWindow::makeList(QGroupBox* group, QSortFilterProxyModel* proxy, MonitorListSort* sort,
                                       int hiddenColumn, int stretchColumn)
{
    // Dynamic sorting keeps rows in order as the engine's lists change underneath.
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy->setDynamicSortFilter(true);
    auto* view = new QTableView;
    view->setModel(proxy);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(true);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 8 pixels: with 12-pixel text, each row is 20 pixels
    // high.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    // Every other column is as wide as a date and time, which is its widest usual cell.
    const int width = view->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")) + 24;
    // Columns are counted once, at build time.
    for (int column = 0; column < proxy->columnCount(); ++column) {
        if (column == stretchColumn)
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        else
            view->setColumnWidth(column, width);
    }
    // -1 means no column is hidden.
    if (hiddenColumn >= 0)
        view->setColumnHidden(hiddenColumn, true);
    // The sort column and order come from MonitorListSort, not from the header, and the header's
    // indicator is set to match them.
    const auto applySort = [proxy, sort, view] {
        const Qt::SortOrder order = sort->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
        proxy->sort(sort->column(), order);
        view->horizontalHeader()->setSortIndicatorShown(true);
        view->horizontalHeader()->setSortIndicator(sort->column(), order);
    };
    // Applied once now, so the stored order shows before any click.
    applySort();
    // The header is clickable, but view sorting is not enabled. Each click lets the sort state
    // choose the new column or direction, and the proxy is then sorted again.
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view, [sort, applySort](int column) {
        sort->headerClicked(column);
        applySort();
    });
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(view);
    return view;
}

// Both titles are whole captions, as the engine builds them.
void SmsMonitorWindow::refreshCounters()
{
    m_outgoingGroup->setTitle(m_engine.outgoingCaption());
    m_incomingGroup->setTitle(m_engine.incomingCaption());
}
