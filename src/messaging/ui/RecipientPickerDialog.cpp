/*
 * Builds a recipient list from customers. A group tree chooses which customers fill a filterable
 * grid, and single customers, a whole group or every customer are then added to the list that
 * m_picker owns and the right-hand grid shows. A single addition goes straight through m_picker.
 * Group and all-customer additions hand a query to m_bulk, which fills the same list over time and
 * reports its progress and completion. While m_bulk runs, the command buttons are disabled, the
 * add, delete and clear commands refuse to act, and OK cannot close the window.
 */
#include "RecipientPickerDialog.h"

#include "customers/ui/CustomerGroupTree.h"
#include "messaging/RecipientBulkAdd.h"
#include "util/ui/DialogService.h"
#include "util/ui/GridStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The customer id stored on each name cell; addCustomerAt reads it back through the filter.
constexpr int idRole = Qt::UserRole;
// The columns of the customer model; AddColumn holds the text that is painted as a button.
enum CustomerColumn { NameColumn, AddColumn };

const QString notice = QStringLiteral("提示");

// The "添加" column: every cell looks like a button; a click on it adds its customer.
class AddButtonDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only paints the button. The click is handled by the grid's clicked connection in the
    // constructor, which adds that row's customer. The cell text becomes the button caption, and
    // the button is inset 2 pixels on each side and 1 pixel at top and bottom.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(2, 1, -2, -1);
        button.text = index.data().toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget* widget = option.widget;
        // Falls back to the application style when the view passes no widget.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
};

QPushButton* makeButton(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

} // namespace

// m_bulk is built on m_picker's list, which works because m_picker is declared, and therefore
// constructed, before it.
RecipientPickerDialog::RecipientPickerDialog(const QSqlDatabase& db, int mode, QWidget* parent)
    : QDialog(parent)
    , m_picker(db, mode)
    , m_bulk(new RecipientBulkAdd(&m_picker.list(), this))
    , m_cgTree(new CustomerGroupTree(db, this))
    , m_customerModel(new QStandardItemModel(0, 2, this))
    , m_customerFilter(new QSortFilterProxyModel(this))
    , m_customers(new QTableView(this))
    , m_cbSearch(new QComboBox(this))
    , m_cLvPhone(new QTableView(this))
    , m_lbCustCount(new QLabel(this))
    , m_lbTelCount(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_btAddSingle(makeButton("btAddSingle", QStringLiteral(">"), QStringLiteral("加入选中客户"), this))
    , m_btnAddSel(makeButton("btnAddSel", QStringLiteral(">>"), QStringLiteral("加入分组中所有客户"), this))
    , m_btnAddAll(
              makeButton("btnAddAll", QStringLiteral("加入所有客户"), QStringLiteral("加入所有客户"), this))
    , m_btnRefresh(makeButton("btnRefresh", QStringLiteral("刷新(&R)"), QString(), this))
    , m_btnDel(makeButton("btnDel", QStringLiteral("删除(&D)"), QStringLiteral("删除选中的收信人"), this))
    , m_btnClr(makeButton("btnClr", QStringLiteral("清空(&E)"), QStringLiteral("清空收信人列表"), this))
    , m_btnOk(makeButton("btnOk", QStringLiteral("确定"), QString(), this))
{
    setObjectName(QStringLiteral("FrmAddPhone"));
    setWindowTitle(QStringLiteral("收信人"));

    // The picker only browses the groups; they are managed in the customer list.
    m_cgTree->setObjectName(QStringLiteral("CgTree"));
    m_cgTree->setToolTip(QStringLiteral("请选择客户分组"));
    m_cgTree->setContextMenuPolicy(Qt::NoContextMenu);
    m_cgTree->setDragDropMode(QAbstractItemView::NoDragDrop);

    m_customerModel->setHorizontalHeaderLabels({QStringLiteral("客户名称"), QStringLiteral("添加")});
    m_customerFilter->setSourceModel(m_customerModel);
    // The quick search matches anywhere in the customer name, ignoring case, and never looks at
    // the add column.
    m_customerFilter->setFilterKeyColumn(NameColumn);
    m_customerFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_customers->setObjectName(QStringLiteral("cxGrid1"));
    m_customers->setToolTip(QStringLiteral("客户列表"));
    m_customers->setModel(m_customerFilter);
    GridStyle::apply(m_customers);
    m_customers->setItemDelegateForColumn(AddColumn, new AddButtonDelegate(m_customers));
    m_customers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_customers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_customers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_customers->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_customers->horizontalHeader()->setSectionResizeMode(AddColumn, QHeaderView::Fixed);
    m_customers->setColumnWidth(AddColumn, 56);
    m_customers->verticalHeader()->setDefaultSectionSize(24);

    m_cbSearch->setObjectName(QStringLiteral("cbSearch"));
    m_cbSearch->setEditable(true);
    // Pressing Enter does not add the typed text as an entry; rememberSearch adds it when editing
    // ends.
    m_cbSearch->setInsertPolicy(QComboBox::NoInsert);
    m_cbSearch->lineEdit()->setPlaceholderText(QStringLiteral("快速搜索"));
    m_cbSearch->setToolTip(QStringLiteral("快速搜索"));

    m_cLvPhone->setObjectName(QStringLiteral("cLvPhone"));
    // The right-hand grid shows the picker's own list, so every addition, whether made by m_picker
    // or m_bulk, appears there at once.
    m_cLvPhone->setModel(&m_picker.list());
    GridStyle::apply(m_cLvPhone);
    m_cLvPhone->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_cLvPhone->setSelectionMode(QAbstractItemView::SingleSelection);
    m_cLvPhone->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cLvPhone->horizontalHeader()->setStretchLastSection(true);
    m_cLvPhone->setColumnWidth(RecipientList::NameColumn, 120);
    m_cLvPhone->verticalHeader()->setDefaultSectionSize(22);

    m_lbCustCount->setObjectName(QStringLiteral("lbCustCount"));
    m_lbTelCount->setObjectName(QStringLiteral("lbTelCount"));
    m_progress->setObjectName(QStringLiteral("pbAdding"));
    m_progress->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("请选择客户分组")));
    left->addWidget(m_cgTree, 2);
    left->addWidget(m_cbSearch);
    left->addWidget(m_customers, 3);
    left->addWidget(m_lbCustCount);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* button : {m_btAddSingle, m_btnAddSel, m_btnAddAll})
        middle->addWidget(button);
    middle->addStretch();

    auto* recipientButtons = new QHBoxLayout;
    recipientButtons->addWidget(m_lbTelCount);
    recipientButtons->addStretch();
    recipientButtons->addWidget(m_btnDel);
    recipientButtons->addWidget(m_btnClr);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("收信人列表")));
    right->addWidget(m_cLvPhone, 1);
    right->addLayout(recipientButtons);

    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 3);
    lists->addLayout(middle);
    lists->addLayout(right, 3);

    auto* cancel = makeButton("btnCancel", QStringLiteral("取消"), QString(), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_btnRefresh);
    bottom->addWidget(m_progress, 1);
    bottom->addStretch();
    bottom->addWidget(m_btnOk);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    resize(720, 520);

    // Choosing a tree node reloads the customer grid, and reloadTree relies on this to fill it.
    connect(m_cgTree, &QTreeWidget::currentItemChanged, this, &RecipientPickerDialog::chooseNode);
    connect(m_cbSearch, &QComboBox::editTextChanged, this, &RecipientPickerDialog::filterCustomers);
    connect(m_cbSearch->lineEdit(), &QLineEdit::editingFinished, this,
            &RecipientPickerDialog::rememberSearch);
    connect(m_customers, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == AddColumn)
            addCustomerAt(index.row());
    });
    connect(m_btAddSingle, &QPushButton::clicked, this, &RecipientPickerDialog::addFocusedCustomer);
    connect(m_btnAddSel, &QPushButton::clicked, this, &RecipientPickerDialog::addGroup);
    connect(m_btnAddAll, &QPushButton::clicked, this, &RecipientPickerDialog::addAll);
    connect(m_btnRefresh, &QPushButton::clicked, this, &RecipientPickerDialog::reloadTree);
    connect(m_btnDel, &QPushButton::clicked, this, &RecipientPickerDialog::removeSelected);
    connect(m_btnClr, &QPushButton::clicked, this, &RecipientPickerDialog::clearRecipients);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A lastPosition of 0 would give the bar a maximum of 0, which QProgressBar shows as a busy
    // indicator; clamping to 1 keeps a plain bar. Example: lastPosition 0 and position 0 show 0 of
    // 1.
    connect(m_bulk, &RecipientBulkAdd::progress, this, [this](int position, int lastPosition) {
        m_progress->setMaximum(std::max(lastPosition, 1));
        m_progress->setValue(position);
    });
    connect(m_bulk, &RecipientBulkAdd::finished, this, &RecipientPickerDialog::addingFinished);
    RecipientList* list = &m_picker.list();
    // The number count and the button states follow every change to the list, whoever makes it.
    connect(list, &QAbstractItemModel::rowsInserted, this, &RecipientPickerDialog::updateNumberCount);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &RecipientPickerDialog::updateNumberCount);
    connect(list, &QAbstractItemModel::modelReset, this, &RecipientPickerDialog::updateNumberCount);
    connect(m_cLvPhone->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RecipientPickerDialog::updateButtons);

    // Shows the starting count and button states, then fills the tree, which fills the customer
    // grid through chooseNode.
    updateNumberCount();
    reloadTree();
}

bool RecipientPickerDialog::isAdding() const
{
    return m_bulk->isRunning();
}

void RecipientPickerDialog::showDatabaseError(const QString& error)
{
    dialogService().error(this, QStringLiteral("系统提示："), error);
}

// In birthday mode the tree is a single node without a group id, which chooseNode and addGroup
// accept only in that mode; otherwise CustomerGroupTree loads its groups. Clearing the current
// item before choosing the first one makes currentItemChanged fire even when that item was already
// current, so chooseNode always reloads the customers.
void RecipientPickerDialog::reloadTree()
{
    if (m_picker.isBirthdayMode()) {
        m_cgTree->clear();
        m_cgTree->addTopLevelItem(new QTreeWidgetItem(QStringList(QStringLiteral("所有生日客户"))));
    } else {
        m_cgTree->loadRoot();
    }
    if (m_cgTree->topLevelItemCount() > 0) {
        m_cgTree->setCurrentItem(nullptr);
        m_cgTree->setCurrentItem(m_cgTree->topLevelItem(0));
    }
}

// Fills the customer grid for the current node, using the group's id, or 0 for the birthday node.
// A failed query is reported and leaves the grid empty. The count shows every loaded customer, not
// only the rows the search lets through, and the first row that passes the filter becomes current.
void RecipientPickerDialog::chooseNode()
{
    const std::optional<int> groupId = CustomerGroupTree::groupIdOf(m_cgTree->currentItem());
    if (!m_cgTree->currentItem() || (!groupId && !m_picker.isBirthdayMode()))
        return;
    const std::optional<QList<RecipientSource::Customer>> customers = m_picker.customers(groupId.value_or(0));
    if (!customers)
        showDatabaseError(m_picker.lastError());
    const QList<RecipientSource::Customer> rows = customers.value_or(QList<RecipientSource::Customer>());
    // Filled while nothing watches it: a list that the filter and the grid follow row by
    // row takes seconds for a few thousand customers.
    auto* model = new QStandardItemModel(int(rows.size()), 2, this);
    model->setHorizontalHeaderLabels({QStringLiteral("客户名称"), QStringLiteral("添加")});
    for (int row = 0; row < rows.size(); ++row) {
        auto* name = new QStandardItem(rows.at(row).name.trimmed());
        name->setData(rows.at(row).id, idRole);
        model->setItem(row, NameColumn, name);
        model->setItem(row, AddColumn, new QStandardItem(QStringLiteral("添加")));
    }
    // The filter is switched to the new model before the old one is deleted, so it never refers to
    // a deleted model. The search text already in force applies to the new rows as well.
    m_customerFilter->setSourceModel(model);
    delete m_customerModel;
    m_customerModel = model;
    m_lbCustCount->setText(QStringLiteral("客户数:") + QString::number(rows.size()));
    if (!rows.isEmpty())
        m_customers->setCurrentIndex(m_customerFilter->index(0, NameColumn));
}

void RecipientPickerDialog::filterCustomers(const QString& text)
{
    m_customerFilter->setFilterFixedString(text.trimmed());
}

// Adds a finished, non-empty search that is not yet in the drop-down as an entry, so it can be
// picked again later.
void RecipientPickerDialog::rememberSearch()
{
    const QString text = m_cbSearch->currentText().trimmed();
    if (!text.isEmpty() && m_cbSearch->findText(text) < 0)
        m_cbSearch->addItem(text);
}

// row counts rows of the filtered grid, not of the model; the filter maps it to the customer's id
// and name. m_picker returns nullopt on a database failure and otherwise returns zero or more
// notices, each shown in its own box. Clicks made during a bulk add are ignored.
void RecipientPickerDialog::addCustomerAt(int row)
{
    const QModelIndex index = m_customerFilter->index(row, NameColumn);
    if (!index.isValid() || isAdding())
        return;
    const std::optional<QStringList> messages =
            m_picker.addCustomer(index.data(idRole).toInt(), index.data().toString().trimmed());
    if (!messages) {
        showDatabaseError(m_picker.lastError());
        return;
    }
    for (const QString& message : *messages)
        dialogService().information(this, notice, message);
}

// Adds the customer in the grid's current row, whichever column holds the cursor.
void RecipientPickerDialog::addFocusedCustomer()
{
    const QModelIndex current = m_customers->currentIndex();
    if (current.isValid())
        addCustomerAt(current.row());
}

// Adds every customer of the current group, or of the birthday node as group 0, through the bulk
// add that runs in slices.
void RecipientPickerDialog::addGroup()
{
    const std::optional<int> groupId = CustomerGroupTree::groupIdOf(m_cgTree->currentItem());
    if (isAdding() || (!groupId && !m_picker.isBirthdayMode()))
        return;
    startAdding(m_picker.groupRows(groupId.value_or(0)));
}

void RecipientPickerDialog::addAll()
{
    if (!isAdding())
        startAdding(m_picker.allRows());
}

// rows is nullopt when m_picker could not prepare the query; otherwise its query is moved to
// m_bulk together with the last position used for progress.
void RecipientPickerDialog::startAdding(std::optional<RecipientPicker::Rows> rows)
{
    if (!rows) {
        showDatabaseError(m_picker.lastError());
        return;
    }
    m_progress->setVisible(true);
    m_bulk->start(std::move(rows->query), rows->lastPosition);
    updateButtons();
}

// Runs on m_bulk's finished signal: hides the bar and lets updateButtons enable the commands
// again.
void RecipientPickerDialog::addingFinished()
{
    m_progress->setVisible(false);
    updateButtons();
}

// The recipient grid allows only one selected row, so only the first selected index counts.
void RecipientPickerDialog::removeSelected()
{
    const QModelIndexList rows = m_cLvPhone->selectionModel()->selectedRows();
    if (!rows.isEmpty() && !isAdding())
        m_picker.list().removeAt(rows.constFirst().row());
}

void RecipientPickerDialog::clearRecipients()
{
    if (!isAdding())
        m_picker.list().clear();
}

void RecipientPickerDialog::updateNumberCount()
{
    m_lbTelCount->setText(QStringLiteral("号码数:") + QString::number(m_picker.list().rowCount()));
    updateButtons();
}

// Every command button is disabled during a bulk add, and delete also needs a selected recipient.
// Cancel is never disabled here, so it remains the way to stop a bulk add.
void RecipientPickerDialog::updateButtons()
{
    const bool adding = isAdding();
    for (QPushButton* button : {m_btAddSingle, m_btnAddSel, m_btnAddAll, m_btnRefresh, m_btnClr, m_btnOk})
        button->setEnabled(!adding);
    m_btnDel->setEnabled(!adding && m_cLvPhone->selectionModel()->hasSelection());
}

// Every close passes through here, whether by a button, Escape or the window's close. OK is
// ignored while m_bulk runs; any other result cancels the run and then closes the window.
void RecipientPickerDialog::done(int result)
{
    // Numbers still coming in are not part of an OK: the list must be complete.
    if (isAdding()) {
        if (result == Accepted)
            return;
        m_bulk->cancel();
    }
    QDialog::done(result);
}
