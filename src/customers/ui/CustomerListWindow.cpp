/*
 * Builds and drives the customer list window: a splitter holds the group tree, a list pane
 * (toolbar, quick filter, count labels and a table over CustomerListModel) and the detail tabs,
 * whose first page is the name, sex, phones and remark form. Picking a group loads the model, and
 * moving the list's current row loads that customer into the form and the tabs. m_pendingNew marks
 * a new customer not yet inserted and m_dirty marks form changes not yet written. postCustomer
 * writes both through CustomerStore before the focus moves, before a new customer starts, on Save
 * and when the tabs ask. m_showing marks the form being filled by code, so those changes are not
 * taken as edits.
 */
#include "CustomerListWindow.h"

#include "core/LoginSession.h"
#include "customers/CustomerIds.h"
#include "customers/QuickContacts.h"
#include "customers/ui/CustomerDetailTabs.h"
#include "customers/ui/CustomerGroupTree.h"
#include "util/ui/DialogService.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString messageCaption = QStringLiteral("提示");
const QString notYetOpen = QStringLiteral("此功能尚未开放");
// The placeholder is real text in the search box, not Qt's placeholderText; eventFilter swaps it
// in and out, and applyQuickFilter ignores it.
const QString searchPlaceholder = QStringLiteral("快速搜索");
constexpr int remarkHeight = 60;

// Creates a button owned by parent and gives it an object name, so the widget can be found with
// findChild.
QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QAction* action(const QString& text, const QString& name, QObject* parent)
{
    auto* a = new QAction(text, parent);
    a->setObjectName(name);
    return a;
}

} // namespace

// m_model is parented to the window, so Qt deletes it along with the window.
CustomerListWindow::CustomerListWindow(const QSqlDatabase& db, const CustomerFileFolder& folder,
                                       QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_store(db, folder.path())
    , m_model(new CustomerListModel(db, this))
{
    setObjectName(QStringLiteral("frmCustInfo"));
    setWindowTitle(QStringLiteral("客户资料管理"));

    m_tree = new CustomerGroupTree(db, this);
    m_tabs = new CustomerDetailTabs(db, CustomerDetailTabs::Host::ListWindow, folder, this);
    m_tabs->setFirstPage(buildDetailForm(), QStringLiteral("详细资料"));
    // The tabs host the form as their first page and get postCustomer, so they can have the form
    // written and receive the customer's id.
    m_tabs->setPostCustomer([this] { return postCustomer(); });

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(buildListPane());
    splitter->addWidget(m_tabs);
    // The tree keeps its width on resize while the list and tabs share the extra; 180, 360 and 420
    // are only the starting widths in pixels.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({180, 360, 420});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);

    // Connections are made before loadRoot, so any groupSelected emitted while loading already
    // reaches loadGroup.
    connect(m_tree, &CustomerGroupTree::groupSelected, this, &CustomerListWindow::loadGroup);
    connect(m_tree, &CustomerGroupTree::customersMoved, this, [this] { refreshList(); });
    m_tree->loadRoot();
    // applyUserRights needs the export, Outlook, delete and do-not-record controls, and
    // updateCount needs both labels, so both run after buildListPane has created them.
    applyUserRights();
    updateCount();
}

CustomerListWindow::~CustomerListWindow() = default;

QWidget* CustomerListWindow::buildListPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* toolbar = new QWidget(pane);
    toolbar->setObjectName(QStringLiteral("Panel8"));
    auto* tools = new QGridLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    QPushButton* add = button(QStringLiteral("新增(&N)"), QStringLiteral("AdvGlowButton3"), toolbar);
    QPushButton* save = button(QStringLiteral("保存(&S)"), QStringLiteral("AdvGlowButton4"), toolbar);
    m_delete = button(QStringLiteral("删除(&D)"), QStringLiteral("AdvGlowButton2"), toolbar);
    QPushButton* cancel = button(QStringLiteral("取消(&C)"), QStringLiteral("AdvGlowButton6"), toolbar);
    QPushButton* quick =
            button(QStringLiteral("添加到常用联系人"), QStringLiteral("AdvGlowButton10"), toolbar);
    QPushButton* sms = button(QStringLiteral("发送短信(&S)"), QStringLiteral("AdvGlowButton12"), toolbar);
    QPushButton* refresh = button(QStringLiteral("刷新客户列表"), QStringLiteral("AdvGlowButton19"), toolbar);
    QPushButton* close = button(QStringLiteral("关闭"), QStringLiteral("AdvGlowButton1"), toolbar);
    // This button is hidden and never put in the toolbar grid; its click is still wired below, and
    // non-administrators get it disabled.
    m_noRecord = button(QStringLiteral("加入不录音名单"), QStringLiteral("AdvGlowButton13"), toolbar);
    m_noRecord->hide();
    auto* more = new QToolButton(toolbar);
    more->setObjectName(QStringLiteral("moreButton"));
    more->setText(QStringLiteral("更多"));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* moreMenu = new QMenu(more);
    QAction* import = action(QStringLiteral("导入客户资料"), QStringLiteral("N18"), moreMenu);
    m_export = action(QStringLiteral("导出客户资料"), QStringLiteral("N19"), moreMenu);
    m_outlook = action(QStringLiteral("同步Outlook联系人"), QStringLiteral("Outlook2"), moreMenu);
    moreMenu->addActions({import, m_export, m_outlook});
    more->setMenu(moreMenu);
    // The toolbar has two rows: five buttons on row 0, and the rest with the More menu on row 1,
    // each in the column of its list position.
    const QList<QWidget*> row1{add, save, m_delete, cancel, refresh};
    const QList<QWidget*> row2{quick, sms, more, close};
    for (int i = 0; i < row1.size(); ++i)
        tools->addWidget(row1[i], 0, i);
    for (int i = 0; i < row2.size(); ++i)
        tools->addWidget(row2[i], 1, i);
    layout->addWidget(toolbar);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(searchPlaceholder, pane);
    m_search->setObjectName(QStringLiteral("cbSearch"));
    m_search->setToolTip(QStringLiteral("请输入姓名或地址查询"));
    QAction* searchButton = m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                QLineEdit::TrailingPosition);
    m_search->installEventFilter(this);
    searchRow->addWidget(m_search, 1);
    m_count = new QLabel(pane);
    m_count->setObjectName(QStringLiteral("lbcustcount"));
    searchRow->addWidget(m_count);
    layout->addLayout(searchRow);

    m_list = new QTableView(pane);
    m_list->setObjectName(QStringLiteral("cxGridDBTableView1"));
    m_list->setToolTip(QStringLiteral("可将客户拖到不同的分组中"));
    // Drags carry the MIME type that CustomerGroupTree names, which makes the tree the drop
    // target; a move made there comes back through customersMoved.
    m_model->setDragMimeType(CustomerGroupTree::customerIdsMimeType());
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 8);
    // These columns, IdColumn included, stay in the model but are not shown.
    for (int column : {CustomerListModel::CompanyColumn, CustomerListModel::CompanyAddrColumn,
                       CustomerListModel::AddrColumn, CustomerListModel::IdColumn})
        m_list->setColumnHidden(column, true);
    m_list->horizontalHeader()->setSectionResizeMode(CustomerListModel::NameColumn, QHeaderView::Stretch);
    m_list->setColumnWidth(CustomerListModel::SexColumn, 60);
    // ActionsContextMenu turns the actions added below into the list's context menu; the
    // do-not-record and reject items are invisible, so only two entries show.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction* quickItem = action(QStringLiteral("添加到常用联系人"), QStringLiteral("N1"), m_list);
    QAction* smsItem = action(QStringLiteral("发送短信"), QStringLiteral("N2"), m_list);
    QAction* noRecordItem = action(QStringLiteral("加入不录音名单"), QStringLiteral("N15"), m_list);
    QAction* rejectItem = action(QStringLiteral("加入拒接名单"), QStringLiteral("N16"), m_list);
    noRecordItem->setVisible(false);
    rejectItem->setVisible(false);
    m_list->addActions({quickItem, smsItem, noRecordItem, rejectItem});
    layout->addWidget(m_list, 1);
    m_footer = new QLabel(pane);
    m_footer->setObjectName(QStringLiteral("customerCountFooter"));
    layout->addWidget(m_footer);

    connect(add, &QPushButton::clicked, this, &CustomerListWindow::newCustomer);
    connect(save, &QPushButton::clicked, this, &CustomerListWindow::saveCustomer);
    connect(m_delete, &QPushButton::clicked, this, &CustomerListWindow::deleteSelectedCustomers);
    connect(cancel, &QPushButton::clicked, this, &CustomerListWindow::cancelEdit);
    connect(quick, &QPushButton::clicked, this, &CustomerListWindow::addToQuickContacts);
    connect(quickItem, &QAction::triggered, this, &CustomerListWindow::addToQuickContacts);
    connect(sms, &QPushButton::clicked, this, &CustomerListWindow::sendSms);
    connect(smsItem, &QAction::triggered, this, &CustomerListWindow::sendSms);
    connect(refresh, &QPushButton::clicked, this, &CustomerListWindow::refreshList);
    // One lambda serves both the hidden button and the context item, so both pass the same rights
    // check in addToSpecialList.
    const auto noRecord = [this] { addToSpecialList(SpecialNumbers::List::DoNotRecord); };
    connect(m_noRecord, &QPushButton::clicked, this, noRecord);
    connect(noRecordItem, &QAction::triggered, this, noRecord);
    connect(rejectItem, &QAction::triggered, this,
            [this] { addToSpecialList(SpecialNumbers::List::RejectCalls); });
    connect(close, &QPushButton::clicked, this, &CustomerListWindow::closeWindow);
    for (QAction* later : {import, m_export, m_outlook})
        connect(later, &QAction::triggered, this, [this] { notice(notYetOpen); });
    // Typing filters on every change; m_editingSearch is raised only while the event filter swaps
    // the placeholder, so clearing or restoring it runs no filter.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_editingSearch)
            applyQuickFilter(text);
    });
    connect(searchButton, &QAction::triggered, this, [this] { applyQuickFilter(m_search->text()); });
    // Every change of current row, whether by mouse, by keyboard or by setCurrentIndex, goes
    // through focusedRowChanged, which posts pending edits first.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CustomerListWindow::focusedRowChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CustomerListWindow::updateCount);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CustomerListWindow::updateCount);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CustomerListWindow::updateCount);
    return pane;
}

QWidget* CustomerListWindow::buildDetailForm()
{
    auto* grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    grid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* form = new QFormLayout(grid);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_name = new QLineEdit(grid);
    m_name->setObjectName(QStringLiteral("cust_name"));
    m_sex = new QComboBox(grid);
    m_sex->setObjectName(QStringLiteral("sex"));
    // The first entry carries no data, so formColumns writes an invalid QVariant for sex when it
    // is chosen; the other two carry 0 and 1.
    m_sex->addItem(QStringLiteral("－未知"));
    m_sex->addItem(QStringLiteral("－先生"), 0);
    m_sex->addItem(QStringLiteral("－女士"), 1);
    m_phones = new QPushButton(QStringLiteral("点击打开"), grid);
    m_phones->setObjectName(QStringLiteral("phoneListRow"));
    m_remark = new QPlainTextEdit(grid);
    m_remark->setObjectName(QStringLiteral("remark"));
    m_remark->setFixedHeight(remarkHeight);
    form->addRow(QStringLiteral("客户名称"), m_name);
    form->addRow(QStringLiteral("性别"), m_sex);
    form->addRow(QStringLiteral("电话列表 *"), m_phones);
    form->addRow(QStringLiteral("备注"), m_remark);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction* fields = action(QStringLiteral("自定义客户资料栏目"), QStringLiteral("N3"), grid);
    grid->addAction(fields);

    // textEdited fires only for user typing and not for setText, so filling the form never marks
    // it dirty; the combo's activated signal behaves the same way.
    connect(m_name, &QLineEdit::textEdited, this, &CustomerListWindow::formEdited);
    // Enter moves on to the next row, as Tab does.
    connect(m_name, &QLineEdit::returnPressed, m_sex, [this] { m_sex->setFocus(); });
    connect(m_sex, &QComboBox::activated, this, &CustomerListWindow::formEdited);
    // QPlainTextEdit has no user-only signal, and setPlainText also fires textChanged, hence the
    // m_showing check.
    connect(m_remark, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            formEdited();
    });
    // The tabs' phone panel is loaded first, then placed in global coordinates just under the
    // button's bottom-left corner.
    connect(m_phones, &QPushButton::clicked, this, [this] {
        QWidget* panel = m_tabs->phonePanel();
        m_tabs->loadPhones();
        panel->move(m_phones->mapToGlobal(QPoint(0, m_phones->height())));
        panel->show();
    });
    connect(fields, &QAction::triggered, this, &CustomerListWindow::configureFields);
    return grid;
}

// The callback is copied into m_notice before it is moved to the tabs; in the other order m_notice
// would hold a moved-from function.
void CustomerListWindow::setNotice(std::function<void(const QString&)> notice)
{
    m_notice = notice;
    m_tabs->setNotice(std::move(notice));
}

void CustomerListWindow::setDialer(std::function<void(const QString&)> dial)
{
    m_tabs->setDialer(std::move(dial));
}

// Administrators keep everything. Everyone else loses export and Outlook sync, and gets delete and
// do-not-record disabled; the command methods check isEnabled again because they are public and
// also reachable through context items.
void CustomerListWindow::applyUserRights()
{
    if (LoginSession::current().isAdministrator())
        return;
    m_export->setVisible(false);
    m_outlook->setVisible(false);
    m_delete->setEnabled(false);
    m_noRecord->setEnabled(false);
}

void CustomerListWindow::loadGroup(int groupId)
{
    // Both flags are cleared before the current row moves, so focusedRowChanged does not post the
    // previous group's unsaved form; those edits are dropped.
    m_pendingNew = false;
    m_dirty = false;
    if (!m_model->setGroup(groupId))
        showError(m_model->lastError());
    // Making row 0 current goes through currentRowChanged and shows the first customer.
    m_list->setCurrentIndex(m_model->index(0, CustomerListModel::NameColumn));
    // An empty group has no first row to move to; the pages still follow.
    if (m_model->rowCount() == 0)
        focusedRowChanged({});
}

void CustomerListWindow::focusedRowChanged(const QModelIndex& current)
{
    // Any pending insert or edit is written for the customer being left, while m_focusedId still
    // names it.
    if (m_pendingNew || m_dirty)
        postCustomer();
    m_focusedId = current.isValid() ? std::optional<int>(m_model->customerId(current.row())) : std::nullopt;
    showFocusedCustomer();
}

void CustomerListWindow::showFocusedCustomer()
{
    // m_showing stays raised for the whole fill so that formEdited ignores these programmatic
    // changes.
    m_showing = true;
    QString name;
    QString remark;
    QVariant sex;
    if (m_focusedId) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("select cust_name, sex, remark from cust_info where cust_id=:id"));
        q.bindValue(QStringLiteral(":id"), *m_focusedId);
        // A failed query or a missing row leaves the fields empty, the same as when no customer is
        // focused.
        if (q.exec() && q.next()) {
            name = q.value(0).toString();
            sex = q.value(1);
            remark = q.value(2).toString();
        }
    }
    m_name->setText(name);
    // A null sex selects entry 0, and findData's -1 for unknown data is clamped to 0. For example,
    // sex 1 selects entry 2, and sex 5 selects entry 0.
    m_sex->setCurrentIndex(sex.isNull() ? 0 : std::max(0, m_sex->findData(sex.toInt())));
    m_remark->setPlainText(remark);
    m_dirty = false;
    m_showing = false;
    // The tabs follow last, once the flags are settled, and are told whether a new customer is
    // pending.
    m_tabs->setCustomer(m_focusedId, m_pendingNew);
}

void CustomerListWindow::formEdited()
{
    if (m_showing)
        return;
    // With neither a focused nor a pending customer there is nothing to write, so typing into the
    // empty form is ignored.
    if (m_focusedId || m_pendingNew)
        m_dirty = true;
}

// The keys are the cust_info columns read in showFocusedCustomer; postCustomer adds group_id for
// inserts.
QVariantMap CustomerListWindow::formColumns() const
{
    QVariantMap columns;
    columns.insert(QStringLiteral("cust_name"), m_name->text());
    columns.insert(QStringLiteral("sex"), m_sex->currentData());
    columns.insert(QStringLiteral("remark"), m_remark->toPlainText());
    return columns;
}

void CustomerListWindow::newCustomer()
{
    // An unwritten customer is posted first; if that fails, the form stays as it is.
    if ((m_pendingNew || m_dirty) && !postCustomer())
        return;
    m_tabs->setCurrentIndex(CustomerDetailTabs::PhonesPage);
    // The pending flag is set and the focus cleared before showFocusedCustomer, so the form
    // empties and the tabs learn of the pending insert.
    m_pendingNew = true;
    m_focusedId.reset();
    // Only the selection is cleared; the view's current index stays where it was.
    m_list->selectionModel()->clearSelection();
    showFocusedCustomer();
    // This is set after showFocusedCustomer, which clears it, so Save posts the new customer even
    // if nothing was typed.
    m_dirty = true;
    updateCount();
    m_name->setFocus();
}

std::optional<int> CustomerListWindow::postCustomer()
{
    if (m_pendingNew) {
        QVariantMap columns = formColumns();
        const std::optional<int> group = m_tree->selectedGroupId();
        // With no group selected in the tree, the customer goes into CustomerIds::defaultGroup.
        columns.insert(QStringLiteral("group_id"), group.value_or(CustomerIds::defaultGroup));
        const std::optional<int> id = m_store.addCustomer(columns);
        // On failure both flags stay set, so the form still holds the unwritten customer and the
        // next post tries again.
        if (!id) {
            showError(m_store.lastError());
            return std::nullopt;
        }
        m_pendingNew = false;
        m_dirty = false;
        m_focusedId = id;
        m_model->customerChanged(*id);
        // rowOf answers -1 when the new customer is not in the list as loaded; in that case the
        // current row is left alone.
        const int row = m_model->rowOf(*id);
        if (row >= 0) {
            // Signals are blocked so that moving the current row does not re-enter
            // focusedRowChanged, which would reload the form and tabs in the middle of the post.
            const QSignalBlocker blocker(m_list->selectionModel());
            m_list->setCurrentIndex(m_model->index(row, CustomerListModel::NameColumn));
        }
        // A blank name is replaced on the form by CustomerStore::defaultName(), set while
        // m_showing is raised.
        if (m_name->text().trimmed().isEmpty()) {
            m_showing = true;
            m_name->setText(CustomerStore::defaultName());
            m_showing = false;
        }
        updateCount();
        return id;
    }
    // Without m_dirty nothing is written and the focused id is answered unchanged, or nullopt when
    // nothing is focused.
    if (m_dirty && m_focusedId) {
        // On failure m_dirty stays set, so the changes are kept for another try.
        if (!m_store.updateCustomer(*m_focusedId, formColumns())) {
            showError(m_store.lastError());
            return std::nullopt;
        }
        m_dirty = false;
        m_model->customerChanged(*m_focusedId);
    }
    return m_focusedId;
}

void CustomerListWindow::saveCustomer()
{
    // After a successful post the tabs are pointed at the written customer, this time without the
    // pending flag.
    if ((m_pendingNew || m_dirty) && postCustomer())
        m_tabs->setCustomer(m_focusedId);
}

void CustomerListWindow::cancelEdit()
{
    if (!m_pendingNew && !m_dirty)
        return;
    m_pendingNew = false;
    // The form is reread from the database for the list's current row. showFocusedCustomer clears
    // m_dirty, and updateCount drops the extra pending customer.
    const QModelIndex current = m_list->currentIndex();
    m_focusedId = current.isValid() ? std::optional<int>(m_model->customerId(current.row())) : std::nullopt;
    showFocusedCustomer();
    updateCount();
}

void CustomerListWindow::deleteSelectedCustomers()
{
    if (!m_delete->isEnabled())
        return;
    // The ids come from every selected row, not only the focused one.
    QList<int> ids;
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
        ids.append(m_model->customerId(row.row()));
    if (!dialogService().question(this, messageCaption, QStringLiteral("确定要删除选中的客户资料吗？")))
        return;
    if (ids.isEmpty())
        return;
    if (!m_store.deleteCustomers(ids)) {
        showError(m_store.lastError());
        return;
    }
    // The model drops the rows itself; focus then follows whatever row the view keeps as current,
    // or clears when there is none.
    m_model->customersRemoved(ids);
    const QModelIndex current = m_list->currentIndex();
    m_focusedId = current.isValid() ? std::optional<int>(m_model->customerId(current.row())) : std::nullopt;
    showFocusedCustomer();
}

void CustomerListWindow::addToQuickContacts()
{
    if (!m_focusedId)
        return;
    QuickContacts contacts(m_db);
    const auto addition = contacts.addCustomer(*m_focusedId, LoginSession::current().userId);
    if (!addition) {
        showError(contacts.lastError());
        return;
    }
    // One notice is shown for each entry in alreadyThere, then the added message once.
    for (qsizetype i = 0; i < addition->alreadyThere.size(); ++i)
        dialogService().information(this, messageCaption, QuickContacts::alreadyThereMessage());
    dialogService().information(this, messageCaption, QuickContacts::addedMessage());
}

void CustomerListWindow::addToSpecialList(SpecialNumbers::List list)
{
    // Only the do-not-record list needs the rights check; the reject list is open to every user.
    if (!m_focusedId || (list == SpecialNumbers::List::DoNotRecord && !m_noRecord->isEnabled()))
        return;
    if (!dialogService().question(this, messageCaption, SpecialNumbers::question(list)))
        return;
    SpecialNumbers numbers(m_db);
    if (numbers.addCustomer(*m_focusedId, list))
        dialogService().information(this, messageCaption, SpecialNumbers::addedMessage());
    else
        dialogService().error(this, QStringLiteral("错误"), SpecialNumbers::failedMessage());
}

void CustomerListWindow::sendSms()
{
    if (m_model->rowCount() == 0 || !m_focusedId)
        return;
    // Without a composer callback, the notYetOpen notice is posted instead.
    if (m_composeSms)
        m_composeSms(*m_focusedId);
    else
        notice(notYetOpen);
}

void CustomerListWindow::refreshList()
{
    if (!m_model->groupId())
        return;
    // The focus is remembered by id, not by row. If the customer sits at row 7 after the refresh,
    // row 7 becomes current; if the customer is gone, rowOf gives -1 and row 0 is used.
    const std::optional<int> focused = m_focusedId;
    if (!m_model->refresh())
        showError(m_model->lastError());
    const int row = focused ? m_model->rowOf(*focused) : -1;
    m_list->setCurrentIndex(m_model->index(std::max(row, 0), CustomerListModel::NameColumn));
    // As in loadGroup, an empty list has no row to move to, so the form is cleared explicitly.
    if (m_model->rowCount() == 0)
        focusedRowChanged({});
}

void CustomerListWindow::configureFields()
{
    // The callback runs first, and the window closes after it whether or not a callback was set.
    if (m_configureFields)
        m_configureFields();
    closeWindow();
}

void CustomerListWindow::closeWindow()
{
    // In the main window the frame closes, and takes the window along.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void CustomerListWindow::applyQuickFilter(const QString& text)
{
    // With no group loaded, or with the placeholder as the text, there is nothing to filter.
    if (!m_model->groupId() || text == searchPlaceholder)
        return;
    if (!m_model->setFilter(text))
        showError(m_model->lastError());
    m_list->setCurrentIndex(m_model->index(0, CustomerListModel::NameColumn));
    if (m_model->rowCount() == 0)
        focusedRowChanged({});
}

void CustomerListWindow::updateCount()
{
    // A pending new customer counts as one more: 25 customers plus a pending insert show 26 in
    // both labels.
    const int count = m_model->totalCount() + (m_pendingNew ? 1 : 0);
    m_count->setText(QStringLiteral("[%1]").arg(count));
    m_footer->setText(QStringLiteral("客户数:%1").arg(count));
}

bool CustomerListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search) {
        // FocusIn clears the placeholder, and FocusOut restores it in a blank box, even one
        // holding only spaces.
        if (event->type() == QEvent::FocusIn && m_search->text() == searchPlaceholder) {
            m_editingSearch = true;
            m_search->clear();
            m_editingSearch = false;
        } else if (event->type() == QEvent::FocusOut && m_search->text().trimmed().isEmpty()) {
            m_editingSearch = true;
            m_search->setText(searchPlaceholder);
            m_editingSearch = false;
        }
    }
    // The event is not consumed, so the line edit still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void CustomerListWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // m_closed runs only when the close was accepted.
    if (event->isAccepted() && m_closed)
        m_closed();
}

void CustomerListWindow::showError(const QString& error)
{
    dialogService().error(this, messageCaption, error);
}

void CustomerListWindow::notice(const QString& text) const
{
    // Without a notice callback, the text is dropped.
    if (m_notice)
        m_notice(text);
}
