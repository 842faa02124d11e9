/*
 * Wraps CustomerResultModel in a read-only, row-selecting table and adds the commands the search
 * views run on the focused customer. The focused customer is the current row, or row 0 when there
 * is none, and every command starts from it. Dialing, editing and messages go through the
 * CustomerSearchHandlers set on the view.
 */
#include "CustomerResultView.h"

#include "util/ui/DialogService.h"

#include <QHeaderView>
#include <QMenu>

CustomerResultView::CustomerResultView(const QSqlDatabase& db, QWidget* parent)
    : QTableView(parent)
    , m_db(db)
    , m_model(new CustomerResultModel(db, this))
{
    setObjectName(QStringLiteral("cxGridDBTableView1"));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultSectionSize(110);
}

void CustomerResultView::applyCatalogue(const QStringList& shownColumns)
{
    // Column 0 is left untouched; column n takes its name from columns().at(n - 1), so column 3
    // uses entry 2. An empty list lets the catalogue decide; otherwise only the listed names show.
    for (int column = 1; column < m_model->columnCount(); ++column) {
        const QString name = CustomerResultModel::columns().at(column - 1);
        setColumnHidden(column, shownColumns.isEmpty() ? !m_model->catalogueShows(column)
                                                       : !shownColumns.contains(name));
    }
}

void CustomerResultView::fitColumns()
{
    constexpr int widest = 280;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        // The width is the larger of the header's hint and the rows' hint, plus 8, capped at 280:
        // a hint of 100 gives 108, and a hint of 300 gives 280.
        const int wanted = std::max(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
        setColumnWidth(column, std::min(wanted + 8, widest));
    }
}

std::optional<int> CustomerResultView::focusedCustomerId() const
{
    if (!m_model->isOpen() || m_model->rowCount() == 0)
        return std::nullopt;
    // Without a current index, row 0 counts as focused.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    return m_model->customerId(row);
}

QList<int> CustomerResultView::selectedCustomerIds() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // Rows are sorted so the ids come in list order, not in the order the rows were selected.
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    for (const int row : std::as_const(rows))
        ids.append(m_model->customerId(row));
    return ids;
}

void CustomerResultView::addToSpecialList(SpecialNumbers::List list)
{
    const std::optional<int> id = focusedCustomerId();
    if (!id)
        return;
    const QString caption = QStringLiteral("提示");
    if (!dialogService().question(this, caption, SpecialNumbers::question(list)))
        return;
    SpecialNumbers numbers(m_db);
    if (numbers.addCustomer(*id, list))
        dialogService().information(this, caption, SpecialNumbers::addedMessage());
    else
        dialogService().error(this, QStringLiteral("错误"), SpecialNumbers::failedMessage());
}

QMenu* CustomerResultView::dialMenu()
{
    const std::optional<int> id = focusedCustomerId();
    if (!id)
        return nullptr;
    if (!m_dialMenu) {
        m_dialMenu = new QMenu(this);
        m_dialMenu->setObjectName(QStringLiteral("popDial"));
    }
    // The single menu is cleared and refilled on each call. With no numbers the handlers are told,
    // and the empty menu is returned for callers to skip.
    m_dialMenu->clear();
    const QStringList numbers = m_model->numbers(currentIndex().isValid() ? currentIndex().row() : 0);
    if (numbers.isEmpty()) {
        m_handlers.tell(QStringLiteral("该客户没有电话号码"));
        return m_dialMenu;
    }
    for (const QString& number : numbers) {
        // Each action keeps its own copy of its number.
        connect(m_dialMenu->addAction(number), &QAction::triggered, this, [this, number] {
            if (m_handlers.dial)
                m_handlers.dial(number);
            else
                m_handlers.tell(CustomerSearchHandlers::notYetAvailable());
        });
    }
    return m_dialMenu;
}

bool CustomerResultView::editFocused()
{
    const std::optional<int> id = focusedCustomerId();
    if (!id)
        return false;
    if (!m_handlers.edit) {
        m_handlers.tell(CustomerSearchHandlers::notYetAvailable());
        return false;
    }
    return m_handlers.edit(*id, this);
}
