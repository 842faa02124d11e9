#include "SmsMonitorWindow.h"

#include "engine/MonitorListSort.h"
#include "engine/SmsEngine.h"
#include "engine/SmsListModel.h"
#include "messaging/ui/ComposeArea.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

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

    const auto addButton = [this](const char* name, const QString& text) {
        auto* button = new QPushButton(text, m_composeArea);
        button->setObjectName(QLatin1String(name));
        m_composeArea->buttonRow()->addWidget(button);
        return button;
    };
    connect(addButton("btAccount", QStringLiteral("帐号设置")), &QPushButton::clicked, this,
            &SmsMonitorWindow::accountSettingsRequested);
    connect(addButton("btBalance", QStringLiteral("余额查询")), &QPushButton::clicked, this,
            &SmsMonitorWindow::balanceRequested);
    connect(addButton("btReceive", QStringLiteral("接收短信")), &QPushButton::clicked, this,
            [this] { m_engine.receiveFromGateway(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_composeArea, 2);
    layout->addWidget(m_pages, 5);
    m_pages->addTab(new QWidget, QStringLiteral("常用联系人"));
    m_pages->addTab(new QWidget, QStringLiteral("今日短信记录"));
    auto* monitor = new QWidget;
    auto* monitorLayout = new QVBoxLayout(monitor);
    monitorLayout->addWidget(m_outgoingGroup, 2);
    monitorLayout->addWidget(m_incomingGroup, 1);
    monitorLayout->addWidget(m_logGroup, 1);
    m_pages->addTab(monitor, QStringLiteral("短信网关监控"));

    auto* outgoing = new QSortFilterProxyModel(this);
    outgoing->setSourceModel(&m_engine.outgoingList());
    m_outgoingView = makeList(m_outgoingGroup, outgoing, m_outgoingSort.get(), SmsListModel::deviceColumn);
    m_outgoingView->setObjectName(QStringLiteral("OutgoingSMSListView"));
    auto* incoming = new QSortFilterProxyModel(this);
    incoming->setSourceModel(&m_engine.incomingList());
    m_incomingView = makeList(m_incomingGroup, incoming, m_incomingSort.get(), SmsListModel::deviceColumn);
    m_incomingView->setObjectName(QStringLiteral("IncomingSMSListView"));
    auto* log = new QSortFilterProxyModel(this);
    log->setSourceModel(&phones.eventLog());
    m_logView = makeList(m_logGroup, log, m_logSort.get(), -1);
    m_logView->setObjectName(QStringLiteral("LogListView"));
    m_logGroup->setVisible(phones.eventLog().groupVisible());
    connect(&phones.eventLog(), &EngineEventLog::groupVisibleChanged, m_logGroup, &QGroupBox::setVisible);

    connect(&m_engine, &SmsEngine::countersChanged, this, &SmsMonitorWindow::refreshCounters);
    m_pages->setCurrentIndex(0);
    refreshCounters();
}

SmsMonitorWindow::~SmsMonitorWindow() = default;

QTableView* SmsMonitorWindow::makeList(QGroupBox* group, QSortFilterProxyModel* proxy, MonitorListSort* sort,
                                       int hiddenColumn)
{
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy->setDynamicSortFilter(true);
    auto* view = new QTableView;
    view->setModel(proxy);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionsClickable(true);
    if (hiddenColumn >= 0)
        view->setColumnHidden(hiddenColumn, true);
    const auto applySort = [proxy, sort, view] {
        const Qt::SortOrder order = sort->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
        proxy->sort(sort->column(), order);
        view->horizontalHeader()->setSortIndicatorShown(true);
        view->horizontalHeader()->setSortIndicator(sort->column(), order);
    };
    applySort();
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view, [sort, applySort](int column) {
        sort->headerClicked(column);
        applySort();
    });
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(view);
    return view;
}

void SmsMonitorWindow::refreshCounters()
{
    m_outgoingGroup->setTitle(m_engine.outgoingCaption());
    m_incomingGroup->setTitle(m_engine.incomingCaption());
}
