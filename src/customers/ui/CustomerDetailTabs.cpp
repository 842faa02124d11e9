/*
 * Builds and drives the pages that show one customer's dependent data: a number table with per-row
 * dial buttons, an extended-value property grid, an icon list of related files, a business-record
 * table, and two empty pages. The owner calls setCustomer with an id or a pending-new flag, which
 * reloads only the page currently shown; switching tabs reloads the page switched to through
 * pageShown. Every loader and command that needs an id goes through postCustomer, which asks the
 * owner's callback to post a pending new customer and then keeps the returned id. Model and store
 * errors go to the dialog service under the "提示" caption.
 */
#include "CustomerDetailTabs.h"

#include "customers/CustomerExtendedValues.h"
#include "customers/CustomerFiles.h"
#include "customers/CustomerStore.h"
#include "customers/ui/ItemViewEditing.h"
#include "util/ExtendedFieldRow.h"
#include "util/ui/DialogService.h"
#include "util/ui/PropertyGrid.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString messageCaption = QStringLiteral("提示");
// Item data roles on the file list. The first holds the stored file id, which removal passes to
// the store. The second holds the file's path, which a double click opens.
constexpr int fileIdRole = Qt::UserRole;
constexpr int filePathRole = Qt::UserRole + 1;
constexpr int fileIconSize = 32;

// The number type column chooses among the three kinds of number.
class PhoneTypeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Offers fixed line, mobile and fax. Each item's text comes from PhoneListModel::typeText, and
    // its data is the type value that setModelData writes back.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        for (int type : {CustomerPhone::FixedLine, CustomerPhone::Mobile, CustomerPhone::Fax})
            box->addItem(PhoneListModel::typeText(type), type);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findData returns -1 when the stored type is none of the three, and that leaves the combo
        // with no item chosen.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // Writing back only when an item is chosen leaves an unmatched stored type unchanged
        // unless the user picks one.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData());
    }
};

// The desktop's icon for the file's type, by its name alone; a plain file icon where the
// desktop has none for it.
QIcon fileIcon(const QString& name)
{
    const QFileIconProvider icons;
    const QIcon icon = icons.icon(QFileInfo(name));
    return icon.isNull() ? icons.icon(QAbstractFileIconProvider::File) : icon;
}

QToolButton* toolButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

QPushButton* pushButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// The URL opener defaults to the desktop service and can be replaced through setUrlOpener. The
// phone model gets postCustomer as a callback, so it can obtain an id for a customer that is still
// pending.
CustomerDetailTabs::CustomerDetailTabs(const QSqlDatabase& db, Host host, const CustomerFileFolder& folder,
                                       QWidget* parent)
    : QTabWidget(parent)
    , m_db(db)
    , m_host(host)
    , m_folder(folder)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , m_phoneModel(new PhoneListModel(
              db, [this] { return postCustomer(); }, this))
    , m_busiModel(new BusinessRecordListModel(db, this))
{
    setObjectName(QStringLiteral("cxPageControl2"));
    // Built first because the editor puts the panel on the first page, which is made next.
    m_phonePanel = buildPhonePanel();
    const bool editor = host == Host::Editor;
    auto* firstPage = new QWidget(this);
    firstPage->setObjectName(QStringLiteral("bsSkinTabSheet1"));
    auto* firstLayout = new QVBoxLayout(firstPage);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    if (editor)
        firstLayout->addWidget(m_phonePanel);
    // In the list window this caption stands until setFirstPage puts the owner's own page here and
    // renames the tab.
    addTab(firstPage, editor ? QStringLiteral("电话列表") : QStringLiteral("详细资料"));
    addTab(buildExtendedPage(), QStringLiteral("扩展信息"));
    addTab(buildFilesPage(), QStringLiteral("相关文件"));
    QWidget* sales = buildEmptyPage();
    sales->setObjectName(QStringLiteral("tsSales"));
    addTab(sales, QStringLiteral("销售记录"));
    addTab(buildBusinessPage(), QStringLiteral("来往记录"));
    QWidget* visits = buildEmptyPage();
    visits->setObjectName(QStringLiteral("tsVis_cust"));
    addTab(visits, QStringLiteral("电话回访记录"));
    // Relies on the addTab order above matching the Page enum: Phones 0, Extended 1, Files 2,
    // Sales 3, Business 4, Visits 5.
    for (int page = ExtendedPage; page <= VisitsPage; ++page)
        setTabVisible(page, false);
    // Pages load lazily: each tab change loads the page that has become current.
    connect(this, &QTabWidget::currentChanged, this, &CustomerDetailTabs::pageShown);
}

QWidget* CustomerDetailTabs::buildPhonePanel()
{
    const bool editor = m_host == Host::Editor;
    // In the editor the panel is a child of the tabs and is laid out on the first page. In the
    // list window it starts without a parent and is then given one as a Qt::Popup, so the tabs
    // still own it while it floats as its own window at 460 by 240.
    auto* panel = new QFrame(editor ? static_cast<QWidget*>(this) : nullptr);
    if (!editor) {
        panel->setObjectName(QStringLiteral("plTel"));
        panel->setParent(this, Qt::Popup);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->resize(460, 240);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    m_phoneView = new QTableView(panel);
    m_phoneView->setObjectName(editor ? QStringLiteral("cxGridDBTableView1")
                                      : QStringLiteral("cxGridDBTableView2"));
    m_phoneView->setModel(m_phoneModel);
    m_phoneView->setItemDelegateForColumn(PhoneListModel::TypeColumn, new PhoneTypeDelegate(m_phoneView));
    m_phoneView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_phoneView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_phoneView->verticalHeader()->hide();
    m_phoneView->setColumnHidden(PhoneListModel::TelTypeIdColumn, true);
    // Only the editor shows the dial column, and addDialButtons also returns early for the list
    // window.
    m_phoneView->setColumnHidden(PhoneListModel::DialColumn, !editor);
    m_phoneView->horizontalHeader()->setStretchLastSection(true);
    m_phoneView->setColumnWidth(PhoneListModel::DialColumn, 120);
    m_phoneView->setColumnWidth(PhoneListModel::TelColumn, 130);
    m_phoneView->setColumnWidth(PhoneListModel::TypeColumn, 100);
    layout->addWidget(m_phoneView);

    // Every row's "拨号" cell holds the two dial buttons.
    const auto addDialButtons = [this] {
        if (m_host != Host::Editor)
            return;
        for (int row = 0; row < m_phoneModel->rowCount(); ++row) {
            const QModelIndex cell = m_phoneModel->index(row, PhoneListModel::DialColumn);
            // Cells that already have buttons are skipped, so running the handler again after an
            // insert only fills rows that have no buttons yet.
            if (m_phoneView->indexWidget(cell))
                continue;
            auto* cellWidget = new QWidget;
            auto* cellLayout = new QHBoxLayout(cellWidget);
            cellLayout->setContentsMargins(0, 0, 0, 0);
            cellLayout->setSpacing(0);
            QToolButton* dial = toolButton(QStringLiteral("拨号"), QStringLiteral("dialButton"), cellWidget);
            QToolButton* call =
                    toolButton(QStringLiteral("网络电话"), QStringLiteral("callButton"), cellWidget);
            cellLayout->addWidget(dial);
            cellLayout->addWidget(call);
            // The persistent index follows the row when rows above it are added or removed. Once
            // the row is gone it becomes invalid: focusRow then leaves the focus where it is, and
            // the click acts on whatever number is current.
            const QPersistentModelIndex persistent(cell);
            const auto focusRow = [this, persistent] {
                if (persistent.isValid())
                    m_phoneView->setCurrentIndex(
                            QModelIndex(persistent).siblingAtColumn(PhoneListModel::TelColumn));
            };
            connect(dial, &QToolButton::clicked, this, [this, focusRow] {
                focusRow();
                dialFocusedNumber();
            });
            connect(call, &QToolButton::clicked, this, [this, focusRow] {
                focusRow();
                callFocusedNumber();
            });
            m_phoneView->setIndexWidget(cell, cellWidget);
        }
    };
    // Buttons are added after every load (model reset) and after every appended row.
    connect(m_phoneModel, &QAbstractItemModel::modelReset, this, addDialButtons);
    connect(m_phoneModel, &QAbstractItemModel::rowsInserted, this, addDialButtons);

    auto* newRowLine =
            pushButton(editor ? QStringLiteral("单击此处新增号码") : QStringLiteral("单击此处增加号码"),
                       QStringLiteral("newPhoneLine"), panel);
    newRowLine->setFlat(true);
    layout->addWidget(newRowLine);
    // This line does the same as the "新增" button below.
    connect(newRowLine, &QPushButton::clicked, this, &CustomerDetailTabs::newPhone);

    auto* buttons = new QHBoxLayout;
    const QStringList names =
            editor ? QStringList{QStringLiteral("AdvGlowButton1"), QStringLiteral("AdvGlowButton2"),
                                 QStringLiteral("AdvGlowButton3"), QStringLiteral("AdvGlowButton4")}
                   : QStringList{QStringLiteral("AdvGlowButton5"), QStringLiteral("AdvGlowButton7"),
                                 QStringLiteral("AdvGlowButton8"), QStringLiteral("AdvGlowButton9")};
    const QStringList texts = editor ? QStringList{QStringLiteral("新增"), QStringLiteral("保存"),
                                                   QStringLiteral("删除"), QStringLiteral("取消")}
                                     : QStringList{QStringLiteral("新增(&N)"), QStringLiteral("保存(&S)"),
                                                   QStringLiteral("删除(&D)"), QStringLiteral("取消(&C)")};
    // Index-aligned with names and texts: new, save, delete, cancel.
    const std::function<void()> actions[] = {[this] { newPhone(); }, [this] { savePhone(); },
                                             [this] { deletePhone(); }, [this] { cancelPhone(); }};
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = pushButton(texts[i], names[i], panel);
        connect(button, &QPushButton::clicked, this, actions[i]);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    return panel;
}

QWidget* CustomerDetailTabs::buildExtendedPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("bsSkinTabSheet3"));
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("客户扩展信息"), page));
    top->addStretch();
    m_extSave = pushButton(QStringLiteral("保存"), QStringLiteral("cxButton1"), page);
    m_extSave->setEnabled(false);
    top->addWidget(m_extSave);
    layout->addLayout(top);
    m_extGrid = new PropertyGrid(page);
    m_extGrid->setObjectName(QStringLiteral("cVGridCust"));
    layout->addWidget(m_extGrid);
    connect(m_extSave, &QPushButton::clicked, this, &CustomerDetailTabs::saveExtendedValues);
    // Save becomes enabled when the grid posts a value while a customer is shown or pending.
    // Loading and saving disable it again.
    connect(m_extGrid, &PropertyGrid::valuePosted, this, [this] { m_extSave->setEnabled(isOpen()); });
    return page;
}

QWidget* CustomerDetailTabs::buildFilesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("bsSkinTabSheet4"));
    auto* layout = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    QToolButton* add = toolButton(QStringLiteral("添加"), QStringLiteral("btn1"), page);
    add->setToolTip(QStringLiteral("添加相关文件"));
    QToolButton* remove = toolButton(QStringLiteral("删除"), QStringLiteral("btn2"), page);
    remove->setToolTip(QStringLiteral("删除相关文件"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_fileList = new QListWidget(page);
    m_fileList->setObjectName(QStringLiteral("cxListView1"));
    m_fileList->setViewMode(QListView::IconMode);
    m_fileList->setIconSize(QSize(fileIconSize, fileIconSize));
    m_fileList->setResizeMode(QListView::Adjust);
    m_fileList->setWordWrap(true);
    m_fileList->setGridSize(QSize(110, 80));
    layout->addWidget(m_fileList);
    connect(add, &QToolButton::clicked, this, &CustomerDetailTabs::addFiles);
    connect(remove, &QToolButton::clicked, this, &CustomerDetailTabs::removeSelectedFile);
    // A double click opens the path stored on the item through m_openUrl.
    connect(m_fileList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openFile(item->data(filePathRole).toString()); });
    return page;
}

QWidget* CustomerDetailTabs::buildBusinessPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("bsSkinTabSheet5"));
    auto* layout = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    for (const QString& text : {QStringLiteral("新增来往记录(&N)"), QStringLiteral("修改(&M)")}) {
        QPushButton* button = pushButton(text, {}, page);
        // Entering business records comes with a later window; the buttons say so.
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_notice)
                m_notice(QStringLiteral("此功能尚未开放"));
        });
        buttons->addWidget(button);
    }
    QPushButton* remove = pushButton(QStringLiteral("删除(&D)"), QStringLiteral("bsSkinSpeedButton13"), page);
    connect(remove, &QPushButton::clicked, this, &CustomerDetailTabs::deleteBusinessRecord);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_busiView = new QTableView(page);
    m_busiView->setObjectName(QStringLiteral("cxGridDBTableView3"));
    m_busiView->setModel(m_busiModel);
    m_busiView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_busiView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_busiView->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table holds the records of the customer passed to load, so the customer name column is
    // hidden.
    m_busiView->setColumnHidden(BusinessRecordListModel::CustomerNameColumn, true);
    m_busiView->setColumnWidth(BusinessRecordListModel::DescriptionColumn, 220);
    m_busiView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_busiView);
    m_busiCount = new QLabel(page);
    m_busiCount->setObjectName(QStringLiteral("busiFooter"));
    layout->addWidget(m_busiCount);
    // The footer shows the row count. It updates on each model reset and is set once here, before
    // any load.
    const auto updateCount = [this] { m_busiCount->setText(QString::number(m_busiModel->rowCount())); };
    connect(m_busiModel, &QAbstractItemModel::modelReset, this, updateCount);
    updateCount();
    return page;
}

QWidget* CustomerDetailTabs::buildEmptyPage()
{
    return new QWidget(this);
}

void CustomerDetailTabs::setFirstPage(QWidget* page, const QString& caption)
{
    // Assumes the first page still has the QVBoxLayout made in the constructor. The stretch keeps
    // the owner's page at the top.
    auto* layout = static_cast<QVBoxLayout*>(widget(PhonesPage)->layout());
    layout->addWidget(page);
    layout->addStretch();
    setTabText(PhonesPage, caption);
}

void CustomerDetailTabs::setCustomer(std::optional<int> customerId, bool pendingNew)
{
    // Only the page currently shown reloads now; the other pages load when they are shown.
    m_customerId = customerId;
    m_pendingNew = pendingNew;
    refreshCurrentPage();
}

void CustomerDetailTabs::refreshCurrentPage()
{
    pageShown(currentIndex());
}

void CustomerDetailTabs::pageShown(int index)
{
    switch (index) {
    case PhonesPage:
        loadPhones();
        break;
    case ExtendedPage:
        loadExtendedValues();
        break;
    case FilesPage:
        loadFiles();
        break;
    case BusinessPage:
        loadBusinessRecords();
        break;
    case SalesPage:
    case VisitsPage:
        // These pages have nothing to load. Showing one still posts a pending new customer, so it
        // gets its id.
        if (m_pendingNew)
            postCustomer();
        break;
    default:
        break;
    }
}

std::optional<int> CustomerDetailTabs::postCustomer()
{
    // Posts only when a customer is pending and a callback is set. On success the id is kept and
    // the pending flag cleared, so later calls return the stored id without posting again. On
    // failure the customer stays pending and nullopt is returned, so the next call tries again.
    // Without a callback, a pending customer gets nullopt (its m_customerId).
    if (m_pendingNew && m_postCustomer) {
        const std::optional<int> id = m_postCustomer();
        if (id) {
            m_customerId = id;
            m_pendingNew = false;
        }
        return id;
    }
    return m_customerId;
}

bool CustomerDetailTabs::loadPhones()
{
    // A new customer has no numbers yet, but numbers may already be entered for it.
    if (!m_customerId && !m_pendingNew)
        return m_phoneModel->load(std::nullopt);
    // A number still being entered survives a page switch or refresh. For a pending customer both
    // ids are nullopt, which compare equal, so its unsaved row is kept too.
    if (m_phoneModel->isOpen() && m_phoneModel->customerId() == m_customerId && m_phoneModel->hasPendingRow())
        return true;
    if (!m_phoneModel->load(m_customerId)) {
        showError(m_phoneModel->lastError());
        return false;
    }
    return true;
}

void CustomerDetailTabs::newPhone()
{
    // The list window refuses when no customer is shown. The editor posts a pending customer first
    // so the new number has an owner; if posting fails, the user has already been told and no row
    // is added.
    if (m_host == Host::ListWindow && !isOpen()) {
        dialogService().information(this, messageCaption, QStringLiteral("请先新增客户"));
        return;
    }
    if (m_host == Host::Editor && !postCustomer())
        return;
    // A closed model is loaded first, so the appended row belongs to this customer's list.
    if (!m_phoneModel->isOpen() && m_customerId)
        m_phoneModel->load(m_customerId);
    if (!m_phoneModel->appendRow()) {
        showError(m_phoneModel->lastError());
        return;
    }
    // pendingRow is the row just appended; its number cell is focused and opened for typing.
    const QModelIndex tel = m_phoneModel->index(m_phoneModel->pendingRow(), PhoneListModel::TelColumn);
    m_phoneView->setCurrentIndex(tel);
    m_phoneView->edit(tel);
}

bool CustomerDetailTabs::savePhone()
{
    commitOpenEditor(m_phoneView);
    if (!m_phoneModel->post()) {
        showError(m_phoneModel->lastError());
        return false;
    }
    return true;
}

void CustomerDetailTabs::deletePhone()
{
    if (m_phoneModel->rowCount() == 0)
        return;
    if (!dialogService().question(this, messageCaption, QStringLiteral("确定要删除选中的电话号码吗？")))
        return;
    // With no current row, the first row is deleted. For example, with three numbers and none
    // focused, row 0 goes.
    const int row = m_phoneView->currentIndex().isValid() ? m_phoneView->currentIndex().row() : 0;
    if (!m_phoneModel->removeRow(row))
        showError(m_phoneModel->lastError());
}

void CustomerDetailTabs::cancelPhone()
{
    m_phoneModel->cancel();
}

QString CustomerDetailTabs::focusedNumber() const
{
    const QModelIndex current = m_phoneView->currentIndex();
    // Any column of the current row works; with no current index the result is empty.
    return current.isValid() ? m_phoneModel->tel(current.row()) : QString();
}

void CustomerDetailTabs::dialFocusedNumber()
{
    const QString number = focusedNumber();
    // Nothing happens for an empty number or when no dialer has been set.
    if (!number.isEmpty() && m_dial)
        m_dial(number);
}

void CustomerDetailTabs::callFocusedNumber()
{
    // The network call window comes with a later issue.
    if (!focusedNumber().isEmpty() && m_notice)
        m_notice(QStringLiteral("此功能尚未开放"));
}

bool CustomerDetailTabs::loadExtendedValues()
{
    // With no customer the grid is left as it is. A pending customer is posted first; if that
    // fails, the grid is not cleared and the method returns false.
    if (!isOpen())
        return false;
    const std::optional<int> customer = postCustomer();
    bool ok = false;
    if (customer) {
        CustomerExtendedValues values(m_db);
        const auto rows = values.load(*customer);
        m_extGrid->clear();
        if (rows) {
            for (const CustomerExtendedValue& value : *rows) {
                // The row name carries the extended field's id as text, and saveExtendedValues
                // reads it back with toInt. setupExtendedFieldRow then fits the row's editor to
                // the value type, row height and stored value.
                const int row =
                        m_extGrid->addRow(QString::number(value.extId), value.name, PropertyEditorKind::Text);
                setupExtendedFieldRow(*m_extGrid, row, value.name, value.valueType, value.rowHeight,
                                      value.value);
            }
            ok = true;
        } else {
            showError(values.lastError());
        }
    }
    // Disabled after every load, whether it succeeded or not.
    m_extSave->setEnabled(false);
    return ok;
}

bool CustomerDetailTabs::saveExtendedValues()
{
    const std::optional<int> customer = postCustomer();
    if (!customer)
        return false;
    // Posts an edit still in progress first, so it is included in the rows saved.
    m_extGrid->postPendingEdits();
    QList<CustomerExtendedValue> rows;
    // Every row is written, not only the changed ones.
    for (int row = 0; row < m_extGrid->rowCount(); ++row) {
        CustomerExtendedValue value;
        value.extId = m_extGrid->rowName(row).toInt();
        value.name = m_extGrid->caption(row);
        // extendedFieldValueText turns the grid's value into the text that is stored.
        value.value = extendedFieldValueText(m_extGrid->value(row));
        rows.append(value);
    }
    CustomerExtendedValues values(m_db);
    const bool ok = values.save(*customer, rows);
    if (!ok)
        showError(values.lastError());
    m_extSave->setEnabled(false);
    return ok;
}

bool CustomerDetailTabs::loadFiles()
{
    if (!isOpen())
        return false;
    const std::optional<int> customer = postCustomer();
    // Cleared before the id check, so a customer that fails to post shows an empty list rather
    // than the previous customer's files.
    m_fileList->clear();
    if (!customer)
        return false;
    CustomerFiles files(m_db, m_folder);
    const auto list = files.list(*customer);
    if (!list) {
        showError(files.lastError());
        return false;
    }
    for (const CustomerFile& file : *list)
        addFileItem(file);
    return true;
}

void CustomerDetailTabs::addFileItem(const CustomerFile& file)
{
    auto* item = new QListWidgetItem(fileIcon(file.name), file.name, m_fileList);
    item->setData(fileIdRole, file.fileId);
    item->setData(filePathRole, file.path);
    // The tooltip shows the file id and the full stored path.
    item->setToolTip(QStringLiteral("文件编号：%1\n%2").arg(file.fileId).arg(file.path));
}

void CustomerDetailTabs::addFiles()
{
    if (!m_customerId && !m_pendingNew)
        return;
    const std::optional<int> customer = postCustomer();
    if (!customer)
        return;
    // No start directory and no filter are given.
    const QStringList chosen = dialogService().openFileNames(this, QStringLiteral("添加相关文件"), {}, {});
    if (chosen.isEmpty())
        return;
    CustomerFiles files(m_db, m_folder);
    const QList<CustomerFile> added = files.add(*customer, chosen);
    for (const CustomerFile& file : added)
        addFileItem(file);
    // add returns only the files it added, and those are shown. When fewer were added than chosen,
    // the store's last error is reported. For example, with three chosen and two added, two items
    // appear and the error is shown.
    if (added.size() < chosen.size())
        showError(files.lastError());
}

void CustomerDetailTabs::removeSelectedFile()
{
    if (!m_customerId && !m_pendingNew)
        return;
    if (!postCustomer())
        return;
    QListWidgetItem* item = m_fileList->currentItem();
    // The current item must also be selected, since a list can keep a current item that has no
    // selection.
    if (!item || !item->isSelected()) {
        dialogService().information(this, messageCaption, QStringLiteral("请选择要删除的文件!"));
        return;
    }
    if (!dialogService().question(this, messageCaption,
                                  QStringLiteral("确定要删除") + item->text() + QStringLiteral("文件吗?")))
        return;
    CustomerFiles files(m_db, m_folder);
    // The item leaves the list only after the store has removed the file.
    if (!files.remove(item->data(fileIdRole).toInt())) {
        showError(files.lastError());
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list.
    delete item;
}

void CustomerDetailTabs::openFile(const QString& path)
{
    if (!path.isEmpty() && m_openUrl)
        m_openUrl(QUrl::fromLocalFile(path));
}

bool CustomerDetailTabs::loadBusinessRecords()
{
    // With no customer, the model is loaded empty. A pending customer is posted first; if posting
    // fails, the id passed on is nullopt.
    if (!m_customerId && !m_pendingNew)
        return m_busiModel->load(std::nullopt);
    const std::optional<int> customer = postCustomer();
    if (!m_busiModel->load(customer)) {
        showError(m_busiModel->lastError());
        return false;
    }
    return true;
}

void CustomerDetailTabs::deleteBusinessRecord()
{
    if (m_busiModel->rowCount() == 0)
        return;
    if (!dialogService().question(this, messageCaption, QStringLiteral("确定删除来往记录吗？")))
        return;
    const QModelIndex current = m_busiView->currentIndex();
    // With no current row, the first row's record is the one deleted.
    const int busiId = m_busiModel->busiId(current.isValid() ? current.row() : 0);
    CustomerStore store(m_db, m_folder.path());
    if (!store.deleteBusinessRecord(busiId))
        showError(store.lastError());
    // The table reloads for the model's own customer even after a failed delete, so it matches the
    // database again.
    m_busiModel->load(m_busiModel->customerId());
}

void CustomerDetailTabs::showError(const QString& error)
{
    dialogService().error(this, messageCaption, error);
}
