/*
 * Builds the SMS record query panel: a heading, a quick-search and status row, a criteria grid,
 * the result table with a count footer, a hidden panel that shows one message, and a context menu
 * of record actions. A query goes from the criteria widgets through run() to SmsRecordModel, and
 * the grid shows those rows through SmsRecordFilterModel, which narrows them by search text and
 * status without querying again. Because the grid holds filter rows, every action maps a grid row
 * back to a record-model row with recordRow before it reads a record. Windows of other subsystems
 * come from the host's SmsRecordPanelHandlers, and database changes go through SmsRecordActions
 * before the model is updated in place.
 */
#include "SmsRecordPanel.h"

#include "core/LoginSession.h"
#include "messaging/SmsRecordFilterModel.h"
#include "messaging/SmsRecordModel.h"
#include "messaging/SmsRecordQuery.h"
#include "util/Clock.h"
#include "util/ui/DialogService.h"
#include "util/ui/GridFooter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown through the host's notice handler when the handler an action needs was never set.
const QString notYetOpen = QStringLiteral("此功能尚未开放");

// Returns the new action so the caller can connect it or keep it, as buildMenu keeps the delete
// entry.
QAction* addNamedAction(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

// m_filter is built over m_records, which works because m_records is declared before m_filter in
// the class and so is initialised first; m_actions uses the same database as the model.
SmsRecordPanel::SmsRecordPanel(const QSqlDatabase& db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_actions(db)
    , m_records(new SmsRecordModel(db, this))
    , m_filter(new SmsRecordFilterModel(m_records, this))
{
    setObjectName(QStringLiteral("frmQrySms"));
    setWindowTitle(QStringLiteral("短信记录查询"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    m_lbhome = new QLabel(QStringLiteral("短信记录查询"), this);
    m_lbhome->setObjectName(QStringLiteral("lbhome"));
    QFont heading = m_lbhome->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    m_lbhome->setFont(heading);
    column->addWidget(m_lbhome);
    buildCriteria(this);
    column->addWidget(m_searchPanel);
    column->addWidget(m_criteriaPanel);
    buildGrid();
    column->addWidget(m_grid, 1);
    column->addWidget(m_footer);
    buildViewPanel();
    column->addWidget(m_plViewSms, 1);
    // The grid's context-menu handler reads m_menu only when it fires, so building the menu after
    // the grid is enough.
    buildMenu();
    // updateCount writes to m_footer, which buildGrid creates, so it must come after buildGrid.
    updateCount();

    // The model also reports the end of its loading through its own signals, apart from the result
    // run() returns; loaded clears the reading note in the footer.
    connect(m_records, &SmsRecordModel::loadFailed, this,
            [this](const QString& error) { dialogService().error(this, QStringLiteral("提示"), error); });
    connect(m_records, &SmsRecordModel::loaded, this, &SmsRecordPanel::updateCount);
    // Any filter change that can alter the number of shown rows refreshes the footer, whether rows
    // come or go one by one, the model resets or the layout changes.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &SmsRecordPanel::updateCount);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &SmsRecordPanel::updateCount);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &SmsRecordPanel::updateCount);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &SmsRecordPanel::updateCount);
}

SmsRecordPanel::~SmsRecordPanel() = default;

// The constructor places both panels. The search box and the status list only narrow rows already
// read, while the dates, name, number and content fields feed runQuery.
void SmsRecordPanel::buildCriteria(QWidget* parent)
{
    m_searchPanel = new QWidget(parent);
    m_searchPanel->setObjectName(QStringLiteral("plSearch"));
    auto* search = new QHBoxLayout(m_searchPanel);
    search->setContentsMargins(0, 0, 0, 0);
    m_cbSearch = new QLineEdit(m_searchPanel);
    m_cbSearch->setObjectName(QStringLiteral("cbSearch"));
    // A placeholder is the grey prompt: it shows while the box is empty and is never
    // the box's text, so entering and leaving it change nothing.
    m_cbSearch->setPlaceholderText(QStringLiteral("快速搜索"));
    m_cbSearch->setToolTip(QStringLiteral("请输入姓名，电话号码或短信内容查询"));
    m_cbSearch->setClearButtonEnabled(true);
    m_cbSearch->setMinimumWidth(220);
    m_cbStatus = new QComboBox(m_searchPanel);
    m_cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // The entry's text is the status value: runQuery passes currentText into the criteria, and
    // currentTextChanged passes the same text to the filter.
    m_cbStatus->addItems(SmsRecordQuery::statusEntries());
    search->addWidget(m_cbSearch);
    search->addSpacing(12);
    search->addWidget(new QLabel(QStringLiteral("状态"), m_searchPanel));
    search->addWidget(m_cbStatus);
    search->addStretch(1);

    m_criteriaPanel = new QWidget(parent);
    m_criteriaPanel->setObjectName(QStringLiteral("plCriteria"));
    // Two rows, so the panel still fits beside the navigation bar on a small screen.
    auto* criteria = new QGridLayout(m_criteriaPanel);
    criteria->setContentsMargins(0, 0, 0, 0);
    criteria->setHorizontalSpacing(6);
    // Both dates start at today, so a query run with the defaults covers a single day.
    const QDate today = Clock::today();
    // A date edit has no returnPressed, so the panel filters its keys instead; see eventFilter for
    // how Enter moves on or runs the query.
    const auto dateEdit = [this](const QString& name, const QDate& day) {
        auto* edit = new QDateEdit(day, m_criteriaPanel);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Room for the whole date beside the calendar button, which the size hint leaves out.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-31")) + 48);
        edit->installEventFilter(this);
        return edit;
    };
    // Return in any text field runs the query, as the button does.
    const auto lineEdit = [this](const QString& name) {
        auto* edit = new QLineEdit(m_criteriaPanel);
        edit->setObjectName(name);
        edit->setMinimumWidth(140);
        connect(edit, &QLineEdit::returnPressed, this, &SmsRecordPanel::runQuery);
        return edit;
    };
    m_bDate = dateEdit(QStringLiteral("bDate"), today);
    m_eDate = dateEdit(QStringLiteral("eDate"), today);
    m_edCustName = lineEdit(QStringLiteral("edCustName"));
    m_edTel = lineEdit(QStringLiteral("edTel"));
    m_edSmsContent = lineEdit(QStringLiteral("edSmsContent"));
    m_cxButton1 = new QPushButton(QStringLiteral("查询(&F)"), m_criteriaPanel);
    m_cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // The caption goes in the given column and the field in the next, so captions take columns 0,
    // 2 and 4 and fields 1, 3 and 5; the button sits at row 1, column 5, and column 6 stretches so
    // the fields keep their widths on the left.
    const auto labelled = [&](const QString& caption, QWidget* field, int row, int column) {
        criteria->addWidget(new QLabel(caption, m_criteriaPanel), row, column);
        criteria->addWidget(field, row, column + 1);
    };
    labelled(QStringLiteral("开始日期"), m_bDate, 0, 0);
    labelled(QStringLiteral("结束日期"), m_eDate, 1, 0);
    labelled(QStringLiteral("客户名"), m_edCustName, 0, 2);
    labelled(QStringLiteral("电话号码"), m_edTel, 1, 2);
    labelled(QStringLiteral("短信内容"), m_edSmsContent, 0, 4);
    criteria->addWidget(m_cxButton1, 1, 5, Qt::AlignLeft);
    criteria->setColumnStretch(6, 1);

    connect(m_cxButton1, &QPushButton::clicked, this, &SmsRecordPanel::runQuery);
    // These two only narrow the rows already loaded; no query runs.
    connect(m_cbStatus, &QComboBox::currentTextChanged, m_filter, &SmsRecordFilterModel::filterByStatus);
    connect(m_cbSearch, &QLineEdit::textChanged, m_filter, &SmsRecordFilterModel::filterBySearchText);
}

// Extended selection lets resend and delete act on many rows at once; no edit triggers keep the
// grid read-only.
void SmsRecordPanel::buildGrid()
{
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(m_filter);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Fixed row height: the font height plus 8 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->hide();
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    const QFontMetrics metrics = m_grid->fontMetrics();
    // Each width is the width of a sample text in the grid's font plus 24 pixels, so, for example,
    // the time column fits a full date and time stamp; the content column stretches over the rest.
    const int pad = 24;
    m_grid->setColumnWidth(SmsRecordModel::TimeColumn,
                           metrics.horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")) + pad);
    m_grid->setColumnWidth(SmsRecordModel::NameColumn,
                           metrics.horizontalAdvance(QStringLiteral("客户名称客户")) + pad);
    m_grid->setColumnWidth(SmsRecordModel::NumberColumn,
                           metrics.horizontalAdvance(QStringLiteral("013912345678")) + pad);
    m_grid->setColumnWidth(SmsRecordModel::StatusColumn,
                           metrics.horizontalAdvance(QStringLiteral("尚未发送")) + pad);
    header->setSectionResizeMode(SmsRecordModel::ContentColumn, QHeaderView::Stretch);
    m_grid->setColumnHidden(SmsRecordModel::PortColumn, true);
    // The requested point is in viewport coordinates and is mapped to global coordinates for
    // popup.
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    // The index the signal carries is dropped; viewMessage reads the grid's current index, which
    // the double click has already moved there.
    connect(m_grid, &QTableView::doubleClicked, this, &SmsRecordPanel::viewMessage);

    m_footer = new GridFooter(this);
    m_footer->setObjectName(QStringLiteral("gridFooter"));
}

// The panel stays hidden until viewMessage. Its reply and forward buttons use the number and text
// stored at viewing time, not the current grid row, so they still act on the shown message after
// the selection moves.
void SmsRecordPanel::buildViewPanel()
{
    m_plViewSms = new QFrame(this);
    m_plViewSms->setObjectName(QStringLiteral("plViewSms"));
    m_plViewSms->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(m_plViewSms);
    auto* top = new QHBoxLayout;
    m_viewCaption = new QLabel(QStringLiteral("查看短信"), m_plViewSms);
    m_viewCaption->setObjectName(QStringLiteral("viewCaption"));
    auto* close = new QToolButton(m_plViewSms);
    close->setObjectName(QStringLiteral("closeViewSms"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    top->addWidget(m_viewCaption, 1);
    top->addWidget(close);
    column->addLayout(top);
    // A plain text editor lays out only what it shows, so even a very long message
    // opens at once, complete, with scroll bars.
    m_memoContent = new QPlainTextEdit(m_plViewSms);
    m_memoContent->setObjectName(QStringLiteral("memoContent"));
    m_memoContent->setReadOnly(true);
    m_memoContent->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memoContent->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(m_memoContent, 1);
    auto* buttons = new QHBoxLayout;
    auto* reply = new QPushButton(QStringLiteral("回复"), m_plViewSms);
    reply->setObjectName(QStringLiteral("btReply"));
    auto* forward = new QPushButton(QStringLiteral("转发"), m_plViewSms);
    forward->setObjectName(QStringLiteral("btForward"));
    buttons->addStretch(1);
    buttons->addWidget(reply);
    buttons->addWidget(forward);
    column->addLayout(buttons);
    m_plViewSms->hide();

    connect(close, &QToolButton::clicked, m_plViewSms, &QWidget::hide);
    connect(reply, &QPushButton::clicked, this, [this] {
        m_plViewSms->hide();
        openCompose(SmsRecordActions::reply(m_viewedNumber));
    });
    connect(forward, &QPushButton::clicked, this, [this] {
        m_plViewSms->hide();
        openCompose(SmsRecordActions::forward(m_viewedText));
    });
}

// m_deleteAction is kept so afterQuery can enable or disable it for the current login.
void SmsRecordPanel::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmRecord"));
    connect(addNamedAction(m_menu, QStringLiteral("miView"), QStringLiteral("查看短信")), &QAction::triggered,
            this, &SmsRecordPanel::viewMessage);
    connect(addNamedAction(m_menu, QStringLiteral("miReply"), QStringLiteral("回复短信")),
            &QAction::triggered, this, &SmsRecordPanel::replyToRecord);
    connect(addNamedAction(m_menu, QStringLiteral("miForward"), QStringLiteral("转发短信")),
            &QAction::triggered, this, &SmsRecordPanel::forwardRecord);
    connect(addNamedAction(m_menu, QStringLiteral("miResend"), QStringLiteral("重发短信")),
            &QAction::triggered, this, &SmsRecordPanel::resendRecords);
    m_menu->addSeparator();
    connect(addNamedAction(m_menu, QStringLiteral("miAddCustomer"), QStringLiteral("添加客户资料")),
            &QAction::triggered, this, &SmsRecordPanel::addCustomer);
    connect(addNamedAction(m_menu, QStringLiteral("miEditCustomer"), QStringLiteral("修改客户资料")),
            &QAction::triggered, this, &SmsRecordPanel::editCustomer);
    m_menu->addSeparator();
    m_deleteAction = addNamedAction(m_menu, QStringLiteral("miDelete"), QStringLiteral("删除短信记录"));
    connect(m_deleteAction, &QAction::triggered, this, &SmsRecordPanel::deleteRecords);
}

void SmsRecordPanel::setTitle(const QString& title)
{
    m_lbhome->setText(title);
}

void SmsRecordPanel::setCriteriaVisible(bool visible)
{
    m_criteriaPanel->setVisible(visible);
}

void SmsRecordPanel::setSearchVisible(bool visible)
{
    m_searchPanel->setVisible(visible);
}

// Only sets the two edits; no query runs.
void SmsRecordPanel::setDates(const QDate& from, const QDate& to)
{
    m_bDate->setDate(from);
    m_eDate->setDate(to);
}

// The status is passed both into the query and to the filter through the list's signal.
void SmsRecordPanel::runQuery()
{
    SmsRecordCriteria criteria;
    criteria.from = m_bDate->date();
    criteria.to = m_eDate->date();
    criteria.name = m_edCustName->text();
    criteria.tel = m_edTel->text();
    criteria.text = m_edSmsContent->text();
    criteria.status = m_cbStatus->currentText();
    run(criteria);
}

// The edits are set to the day so they show what was asked, but the query comes from latestOfDay,
// not from the edits; the name, number and content fields are neither used nor cleared.
void SmsRecordPanel::showLatestOfDay(const QDate& day)
{
    setDates(day, day);
    run(SmsRecordQuery::latestOfDay(day));
}

// afterQuery runs even when the query fails, so the caption, the delete permission and the count
// are refreshed either way.
void SmsRecordPanel::run(const SmsRecordCriteria& criteria)
{
    if (!m_records->run(criteria))
        dialogService().error(this, QStringLiteral("提示"), m_records->lastError());
    afterQuery();
}

void SmsRecordPanel::afterQuery()
{
    // Both are read again after each query, so a change of login between queries is picked up by
    // the delete entry.
    m_records->setNameCaption(m_actions.nameCaption());
    m_deleteAction->setEnabled(LoginSession::current().isAdministrator());
    updateCount();
}

// Counts filter rows, the rows shown, not all rows read: with 120 read and 8 matching the search,
// the footer reads "共 8 条".
void SmsRecordPanel::updateCount()
{
    const int shown = m_filter->rowCount();
    QString text = QStringLiteral("共 %1 条").arg(shown);
    if (m_records->isLoading())
        text += QStringLiteral("（正在读取…）");
    m_footer->setText(text);
}

// With no current index it falls back to grid row 0, so an action on an untouched grid applies to
// the first shown row.
std::optional<int> SmsRecordPanel::currentRow() const
{
    if (m_filter->rowCount() == 0)
        return std::nullopt;
    const QModelIndex current = m_grid->currentIndex();
    return m_filter->recordRow(current.isValid() ? current.row() : 0);
}

// Without a selection it falls back to currentRow, so the list is empty only when the grid shows
// no rows.
QList<int> SmsRecordPanel::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows.append(m_filter->recordRow(index.row()));
    if (rows.isEmpty()) {
        if (const std::optional<int> row = currentRow())
            rows.append(*row);
    }
    return rows;
}

// Does nothing when the host gave no notice handler.
void SmsRecordPanel::notice(const QString& text) const
{
    if (m_handlers.notice)
        m_handlers.notice(text);
}

// The panel is passed as the owner of the compose window.
void SmsRecordPanel::openCompose(const ComposeRequest& request)
{
    if (!m_handlers.compose) {
        notice(notYetOpen);
        return;
    }
    m_handlers.compose(request, this);
}

// Keeps the number and text in members for the view panel's reply and forward buttons.
void SmsRecordPanel::viewMessage()
{
    const std::optional<int> row = currentRow();
    if (!row)
        return;
    const SmsRecord& r = m_records->record(*row);
    m_viewedNumber = r.number;
    m_viewedText = r.content;
    m_memoContent->setPlainText(m_viewedText);
    m_viewCaption->setText(QStringLiteral("查看短信 (") + m_viewedNumber + QLatin1Char(')'));
    m_plViewSms->show();
}

void SmsRecordPanel::replyToRecord()
{
    if (const std::optional<int> row = currentRow())
        openCompose(SmsRecordActions::reply(m_records->record(*row).number));
}

void SmsRecordPanel::forwardRecord()
{
    if (const std::optional<int> row = currentRow())
        openCompose(SmsRecordActions::forward(m_records->record(*row).content));
}

// All selected records go into one compose request; nothing opens when the grid is empty.
void SmsRecordPanel::resendRecords()
{
    QList<SmsRecord> selected;
    for (const int row : selectedRows())
        selected.append(m_records->record(row));
    if (!selected.isEmpty())
        openCompose(SmsRecordActions::resend(selected));
}

// Checks run in order: no row returns silently, and only then does a missing handler raise a
// notice.
void SmsRecordPanel::addCustomer()
{
    const std::optional<int> row = currentRow();
    if (!row)
        return;
    if (!m_handlers.addCustomer) {
        notice(notYetOpen);
        return;
    }
    const SmsRecord r = m_records->record(*row);
    const std::optional<QString> name = m_handlers.addCustomer(r.number, this);
    if (!name)
        return;
    // The name is written to the record in the database first; only on success is that one model
    // row updated, with no new query, so after a failed write the grid keeps the old name.
    if (!m_actions.setName(r.id, *name)) {
        dialogService().error(this, QStringLiteral("提示"), m_actions.lastError());
        return;
    }
    m_records->setName(*row, *name);
}

// The customer is looked up by the record's number; when none is found the method returns
// silently, before the handler is checked, so no notice appears.
void SmsRecordPanel::editCustomer()
{
    const std::optional<int> row = currentRow();
    if (!row)
        return;
    const SmsRecord r = m_records->record(*row);
    const std::optional<int> customer = m_actions.customerOfNumber(r.number);
    if (!customer)
        return;
    if (!m_handlers.editCustomer) {
        notice(notYetOpen);
        return;
    }
    const std::optional<QString> name = m_handlers.editCustomer(*customer, this);
    if (!name)
        return;
    // As in addCustomer, the model row changes only after the database write succeeds.
    if (!m_actions.setName(r.id, *name)) {
        dialogService().error(this, QStringLiteral("提示"), m_actions.lastError());
        return;
    }
    m_records->setName(*row, *name);
}

void SmsRecordPanel::deleteRecords()
{
    // The menu entry is disabled for them; the rule holds for any other way here too.
    if (!LoginSession::current().isAdministrator())
        return;
    // Rows come from the selection, or the current row when nothing is selected.
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // The question defaults to No, so pressing Enter does not delete.
    if (!dialogService().question(this, QStringLiteral("提示"), QStringLiteral("确定要删除通话记录吗？"),
                                  QMessageBox::No))
        return;
    QList<qint64> ids;
    for (const int row : rows)
        ids.append(m_records->record(row).id);
    if (!m_actions.deleteRecords(ids)) {
        dialogService().error(this, QStringLiteral("提示"), m_actions.lastError());
        return;
    }
    // Removed by id from the model, so the grid loses the rows without a new query; a duplicate id
    // collapses in the set, and after a failed delete nothing is removed.
    m_records->removeRecords(QSet<qint64>(ids.cbegin(), ids.cend()));
}

// Only the two date edits install this filter. Enter on the start date moves focus to the end
// date, and Enter on the end date runs the query; returning true keeps the key from the date edit.
// Other events and widgets go on to QWidget::eventFilter.
bool SmsRecordPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_bDate) {
                m_eDate->setFocus();
                return true;
            }
            if (watched == m_eDate) {
                runQuery();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
