/*
 * Builds a customer search dialog. Name, phone and address boxes feed CustomerResultModel::search,
 * the results show in a CustomerResultView, and a context menu and a phone popup act on the
 * focused row. Every way the dialog ends goes through done, which hands the focused customer, the
 * accept flag and the selected ids to m_picker. Editing a customer reruns the search so the change
 * shows.
 */
#include "CustomerSearchDialog.h"

#include "CustomerResultView.h"
#include "customers/CustomerFileFolder.h"
#include "customers/CustomerStore.h"
#include "util/ui/DialogService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// Every widget is parented to the dialog. m_numbersPopup is a Qt::Popup window, so it floats above
// the dialog and closes on a click outside it.
CustomerSearchDialog::CustomerSearchDialog(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_picker(db)
    , m_name(new QLineEdit(this))
    , m_tel(new QLineEdit(this))
    , m_addr(new QLineEdit(this))
    , m_search(new QPushButton(QStringLiteral(" 查询(&Q)"), this))
    , m_results(new CustomerResultView(db, this))
    , m_menu(new QMenu(this))
    , m_numbersPopup(new QWidget(this, Qt::Popup))
    , m_numbers(new QTableWidget(m_numbersPopup))
{
    setObjectName(QStringLiteral("frmQryCust2"));
    setWindowTitle(QStringLiteral("查询客户资料"));
    m_name->setObjectName(QStringLiteral("edCustName2"));
    m_name->setToolTip(QStringLiteral("公司名称或客户名称"));
    m_tel->setObjectName(QStringLiteral("edTel2"));
    m_addr->setObjectName(QStringLiteral("edAddr"));
    m_addr->setToolTip(QStringLiteral("输入地址模糊查询"));
    m_search->setObjectName(QStringLiteral("cxButton2"));

    auto* boxes = new QHBoxLayout;
    const auto addBox = [boxes](const QString& label, QLineEdit* edit, int stretch) {
        boxes->addWidget(new QLabel(label));
        boxes->addWidget(edit, stretch);
    };
    addBox(QStringLiteral("名  称"), m_name, 2);
    addBox(QStringLiteral("电话号码"), m_tel, 2);
    addBox(QStringLiteral("地 址"), m_addr, 3);
    boxes->addWidget(m_search);

    auto* ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    ok->setObjectName(QStringLiteral("cxButton1"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("SpeedButton1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(m_results, 1);
    layout->addLayout(buttons);

    // Called with no list, the catalogue alone picks the shown columns.
    m_results->applyCatalogue();
    // CustomContextMenu reports the position in viewport coordinates, which are mapped to the
    // screen before m_menu pops up.
    m_results->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    const auto addAction = [this](const char* name, const QString& text, const std::function<void()>& run) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, run);
    };
    const auto notYet = [this] { m_results->handlers().tell(CustomerSearchHandlers::notYetAvailable()); };
    addAction("N2", QStringLiteral("修改客户资料"), [this] { editCustomer(); });
    addAction("N4", QStringLiteral("编辑业务往来记录"), notYet);
    addAction("N1", QStringLiteral("查看通话及业务记录"), notYet);
    m_menu->addSeparator();
    addAction("CustNoRecord", QStringLiteral("加入不录音名单"),
              [this] { m_results->addToSpecialList(SpecialNumbers::List::DoNotRecord); });
    addAction("N9", QStringLiteral("加入拒接名单"),
              [this] { m_results->addToSpecialList(SpecialNumbers::List::RejectCalls); });
    // The dial menu pops up at the cursor only when it holds numbers; an empty menu has already
    // been reported through the handlers.
    addAction("N7", QStringLiteral("自动拨号"), [this] {
        if (QMenu* menu = m_results->dialMenu(); menu && !menu->isEmpty())
            menu->popup(QCursor::pos());
    });

    auto* popupLayout = new QVBoxLayout(m_numbersPopup);
    popupLayout->setContentsMargins(4, 4, 4, 4);
    popupLayout->addWidget(new QLabel(QStringLiteral("::电话列表::"), m_numbersPopup));
    popupLayout->addWidget(m_numbers);
    m_numbers->setColumnCount(4);
    m_numbers->setHorizontalHeaderLabels({QStringLiteral("号码"), QStringLiteral("号码属性"),
                                          QStringLiteral("类型"), QStringLiteral("备注")});
    m_numbers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_numbers->verticalHeader()->hide();
    m_numbersPopup->resize(420, 180);

    connect(m_search, &QPushButton::clicked, this, &CustomerSearchDialog::runSearch);
    for (QLineEdit* edit : {m_name, m_tel, m_addr})
        connect(edit, &QLineEdit::returnPressed, this, &CustomerSearchDialog::runSearch);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a row accepts the dialog, so done passes that row on as the pick.
    connect(m_results, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    // Only a click in the numbers column opens the phone popup.
    connect(m_results, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == CustomerResultModel::numbersColumn)
            showNumbers();
    });
    connect(m_results, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_results->viewport()->mapToGlobal(pos)); });
    resize(860, 480);
}

void CustomerSearchDialog::setHandlers(const CustomerSearchHandlers& handlers)
{
    m_results->setHandlers(handlers);
}

void CustomerSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_name->setFocus();
}

void CustomerSearchDialog::runSearch()
{
    // The search uses all three boxes, the dialog's row limit and oldest-first order; on failure
    // the error is shown and the column widths stay as they were.
    if (!m_results->resultModel()->search({m_name->text(), m_tel->text(), m_addr->text()},
                                          CustomerSearch::dialogLimit, CustomerSearch::Order::OldestFirst)) {
        dialogService().error(this, QStringLiteral("系统提示："), m_results->resultModel()->lastError());
        return;
    }
    m_results->fitColumns();
}

void CustomerSearchDialog::editCustomer()
{
    const std::optional<int> id = m_results->focusedCustomerId();
    // Nothing more happens unless the editor reports OK.
    if (!id || !m_results->editFocused())
        return;
    // The phone columns are mirrored through a store on the program home folder; a failure is
    // reported, but the search still reruns.
    CustomerStore store(m_db, CustomerFileFolder::ofProgramHome().path());
    if (!store.mirrorPhoneColumns(*id))
        dialogService().error(this, QStringLiteral("系统提示："), store.lastError());
    // The row position is restored, not the id: row 4 is reselected after the rerun only if there
    // are at least five rows.
    const int row = m_results->currentIndex().row();
    runSearch();
    if (row >= 0 && row < m_results->resultModel()->rowCount())
        m_results->selectRow(row);
}

void CustomerSearchDialog::showNumbers()
{
    const std::optional<int> id = m_results->focusedCustomerId();
    if (!id)
        return;
    QSqlQuery q(m_db);
    // Numbers come in rowid order, and each of the four query columns fills the table column under
    // the matching header.
    q.prepare(QStringLiteral(
            "select Tel, tel_type_id, type, presave1 from cust_phone where cust_id = ? order by "
            "rowid"));
    q.addBindValue(*id);
    // The table is emptied first, so a failed query leaves the popup empty.
    m_numbers->setRowCount(0);
    if (q.exec()) {
        while (q.next()) {
            const int row = m_numbers->rowCount();
            m_numbers->insertRow(row);
            for (int column = 0; column < 4; ++column)
                m_numbers->setItem(row, column, new QTableWidgetItem(q.value(column).toString()));
        }
    }
    // The popup opens just under the bottom-left corner of the current cell.
    const QRect cell = m_results->visualRect(m_results->currentIndex());
    m_numbersPopup->move(m_results->viewport()->mapToGlobal(cell.bottomLeft()));
    m_numbersPopup->show();
}

void CustomerSearchDialog::done(int result)
{
    // done covers accept, reject and closing, so in each case the popup is hidden and m_picker is
    // told; a picker error is shown, but the dialog closes anyway.
    m_numbersPopup->hide();
    if (!m_picker.close(m_results->focusedCustomerId(), result == QDialog::Accepted,
                        m_results->selectedCustomerIds()))
        dialogService().error(this, QStringLiteral("系统提示："), m_picker.lastError());
    QDialog::done(result);
}
