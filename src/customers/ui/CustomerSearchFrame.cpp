/*
 * Builds the customer query widget: name and number boxes, a search button, a CustomerResultView
 * with a count label below it, and a right-click menu on the results. The search button or Enter
 * in any box runs runSearch, which hands the three box texts to the result model. The count label
 * follows the model's inserts and resets. Editing, from the menu or a double-click, reruns the
 * search and reselects the same row. Handlers given to setHandlers go to the result view, whose
 * notice the menu's unfinished commands use.
 */
#include "CustomerSearchFrame.h"

#include "CustomerResultView.h"
#include "core/LoginSession.h"
#include "customers/QuickContacts.h"
#include "util/ui/DialogService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

CustomerSearchFrame::CustomerSearchFrame(const QSqlDatabase& db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_name(new QLineEdit(this))
    , m_tel(new QLineEdit(this))
    , m_addr(new QLineEdit(this))
    , m_search(new QPushButton(QStringLiteral("查询(&F)"), this))
    , m_print(new QPushButton(QStringLiteral("打印(&P)"), this))
    , m_results(new CustomerResultView(db, this))
    , m_count(new QLabel(this))
    , m_menu(new QMenu(this))
{
    // Fixed object names let other code look these widgets up by name.
    setObjectName(QStringLiteral("frmQryCust"));
    setWindowTitle(QStringLiteral("客户资料查询"));
    m_name->setObjectName(QStringLiteral("edCustName2"));
    m_tel->setObjectName(QStringLiteral("edTel2"));
    m_addr->setObjectName(QStringLiteral("edAddr"));
    m_search->setObjectName(QStringLiteral("cxButton2"));
    m_print->setObjectName(QStringLiteral("cxButton1"));
    m_count->setObjectName(QStringLiteral("lbCount"));

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(new QLabel(QStringLiteral("名 称"), this));
    boxes->addWidget(m_name, 2);
    boxes->addWidget(new QLabel(QStringLiteral("电话号码"), this));
    boxes->addWidget(m_tel, 2);
    // The address box stays hidden, with its label, as the home page shows the query.
    auto* addrLabel = new QLabel(QStringLiteral("地 址"), this);
    boxes->addWidget(addrLabel);
    boxes->addWidget(m_addr, 2);
    addrLabel->hide();
    m_addr->hide();
    boxes->addWidget(m_search);
    boxes->addWidget(m_print);
    // The print button stays hidden and starts disabled; a successful runSearch enables it.
    m_print->hide();
    m_print->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(m_results, 1);
    layout->addWidget(m_count);

    // The model is set up before applyCatalogue so the caption and the sex wording apply to the
    // columns it lays out.
    CustomerResultModel* model = m_results->resultModel();
    model->setSexAsWords(true);
    model->setNumbersCaption(QStringLiteral("拨号"));
    m_results->setColumnHidden(CustomerResultModel::numbersColumn, true);
    m_results->applyCatalogue({QStringLiteral("cust_name"), QStringLiteral("sex"), QStringLiteral("company"),
                               QStringLiteral("addr")});
    // Widths are looked up by column name through the model, so they land on the right columns
    // wherever applyCatalogue placed them.
    m_results->setColumnWidth(model->columnOf(QStringLiteral("cust_name")), 160);
    m_results->setColumnWidth(model->columnOf(QStringLiteral("sex")), 60);
    m_results->setColumnWidth(model->columnOf(QStringLiteral("company")), 200);
    m_results->horizontalHeader()->setStretchLastSection(true);
    // Needed for customContextMenuRequested, which opens m_menu below.
    m_results->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds a named action to the popup menu and runs the callback when it is triggered. Hidden
    // actions are still added, so they can be shown later through popupMenu().
    const auto addAction = [this](const char* name, const QString& text, const std::function<void()>& run,
                                  bool visible = true) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setVisible(visible);
        connect(action, &QAction::triggered, this, run);
    };
    addAction("N2", QStringLiteral("修改客户资料"), [this] { editCustomer(); });
    addAction("N32", QStringLiteral("添加到常用联系人"), [this] { addToQuickContacts(); });
    // With no customer selected this command does nothing; with one or more it only shows the
    // not-yet-available notice.
    addAction("N4", QStringLiteral("发送短信"), [this] {
        if (!m_results->selectedCustomerIds().isEmpty())
            m_results->handlers().tell(CustomerSearchHandlers::notYetAvailable());
    });
    addAction(
            "N1", QStringLiteral("查看相关记录"),
            [this] { m_results->handlers().tell(CustomerSearchHandlers::notYetAvailable()); }, false);
    addAction(
            "CustNoRecord", QStringLiteral("加入不录音名单"),
            [this] { m_results->addToSpecialList(SpecialNumbers::List::DoNotRecord); }, false);
    addAction(
            "N9", QStringLiteral("加入拒接名单"),
            [this] { m_results->addToSpecialList(SpecialNumbers::List::RejectCalls); }, false);
    addAction(
            "N7", QStringLiteral("自动拨号"),
            [this] {
                // The dial menu opens at the cursor only when the result view has one and it holds
                // entries.
                if (QMenu* menu = m_results->dialMenu(); menu && !menu->isEmpty())
                    menu->popup(QCursor::pos());
            },
            false);

    connect(m_search, &QPushButton::clicked, this, &CustomerSearchFrame::runSearch);
    // The hidden address box is connected too.
    for (QLineEdit* edit : {m_name, m_tel, m_addr})
        connect(edit, &QLineEdit::returnPressed, this, &CustomerSearchFrame::runSearch);
    connect(m_results, &QAbstractItemView::doubleClicked, this, &CustomerSearchFrame::editCustomer);
    // The request's position is in viewport coordinates, so it is mapped to the screen before the
    // popup.
    connect(m_results, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_results->viewport()->mapToGlobal(pos)); });
    // rowsInserted covers rows fetched as the list scrolls; modelReset covers a new search. The
    // call below fills the label before any search.
    connect(model, &QAbstractItemModel::rowsInserted, this, &CustomerSearchFrame::updateCount);
    connect(model, &QAbstractItemModel::modelReset, this, &CustomerSearchFrame::updateCount);
    updateCount();
}

void CustomerSearchFrame::setHandlers(const CustomerSearchHandlers& handlers)
{
    m_results->setHandlers(handlers);
}

// Shows the loaded row count, with "+" while the model can still fetch more rows. For example, 50
// rows loaded with more waiting gives "客户数:50+".
void CustomerSearchFrame::updateCount()
{
    const CustomerResultModel* model = m_results->resultModel();
    m_count->setText(QStringLiteral("客户数:") + QString::number(model->rowCount())
                     + (model->canFetchMore({}) ? QStringLiteral("+") : QString()));
}

void CustomerSearchFrame::runSearch()
{
    // On failure the error is shown and the print button keeps its state.
    if (!m_results->resultModel()->search({m_name->text(), m_tel->text(), m_addr->text()}, 0,
                                          CustomerSearch::Order::NewestFirst)) {
        dialogService().error(this, QStringLiteral("系统提示："), m_results->resultModel()->lastError());
        return;
    }
    m_print->setEnabled(true);
}

void CustomerSearchFrame::editCustomer()
{
    // Nothing happens unless editFocused reports success. The row is read before runSearch because
    // the search replaces the model's rows.
    if (m_results->editFocused()) {
        const int row = m_results->currentIndex().row();
        runSearch();
        // The row is reselected only if it still exists; if row 7 was focused and the new search
        // returns 5 rows, nothing is selected.
        if (row >= 0 && row < m_results->resultModel()->rowCount())
            m_results->selectRow(row);
    }
}

void CustomerSearchFrame::addToQuickContacts()
{
    const std::optional<int> id = m_results->focusedCustomerId();
    if (id) {
        QuickContacts contacts(m_db);
        // A failed add shows the error and returns before the information message.
        if (!contacts.addCustomer(*id, LoginSession::current().userId)) {
            dialogService().error(this, QStringLiteral("系统提示："), contacts.lastError());
            return;
        }
    }
    dialogService().information(this, QStringLiteral("提示"), QuickContacts::addedMessage());
}
