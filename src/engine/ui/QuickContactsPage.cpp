/*
 * Builds the quick contacts page over a QuickContactList model. It has a search box that moves the
 * current row to the first match, a tree with a send button in each row, and a context menu. Every
 * send path ends in sendRequested with a contact's number. Adding and removing go through the
 * model, and any model failure is shown with the model's lastError. The model is loaded once, in
 * the constructor, and each reset of the model places the buttons again.
 */
#include "QuickContactsPage.h"

#include "engine/QuickContactList.h"
#include "util/ui/DialogService.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString searchPrompt = QStringLiteral("快速搜索");

QAction* addNamedAction(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// The grey prompt shows only while the box is empty and has no focus, so the user
// types into a box that looks empty.
class SearchPromptFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Only focus events are acted on. Returning false lets the line edit still handle every event
    // itself. The cast holds because this filter is installed only on the search box.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn)
            box->setPlaceholderText(QString());
        else if (event->type() == QEvent::FocusOut)
            box->setPlaceholderText(searchPrompt);
        return false;
    }
};

} // namespace

QuickContactsPage::QuickContactsPage(const QSqlDatabase& db, int userId, QWidget* parent)
    : QWidget(parent)
    , m_contacts(new QuickContactList(db, this))
    , m_cbSearch(new QLineEdit(this))
    , m_tree(new QTreeView(this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("QuickContactsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);

    m_cbSearch->setObjectName(QStringLiteral("cbSearch"));
    m_cbSearch->setPlaceholderText(searchPrompt);
    m_cbSearch->setClearButtonEnabled(true);
    m_cbSearch->setMaximumWidth(320);
    // The filter's parent is the box, so the filter is deleted with it.
    m_cbSearch->installEventFilter(new SearchPromptFilter(m_cbSearch));
    column->addWidget(m_cbSearch);

    m_tree->setObjectName(QStringLiteral("QuickList"));
    m_tree->setModel(m_contacts);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each column is as wide as a sample of its widest usual text, plus 32 pixels of padding.
    const QFontMetrics metrics = m_tree->fontMetrics();
    const int pad = 32;
    m_tree->setColumnWidth(QuickContactList::SendColumn,
                           metrics.horizontalAdvance(QStringLiteral("发送")) + pad);
    m_tree->setColumnWidth(QuickContactList::NameColumn,
                           metrics.horizontalAdvance(QStringLiteral("某某市某某贸易有限公司")) + pad);
    m_tree->setColumnWidth(QuickContactList::NumberColumn,
                           metrics.horizontalAdvance(QStringLiteral("013912345678")) + pad);
    column->addWidget(m_tree, 1);

    addNamedAction(m_menu, QStringLiteral("miSendSms"), QStringLiteral("发送短信"));
    addNamedAction(m_menu, QStringLiteral("miAddCustomer"), QStringLiteral("新增客户到常用联系人"));
    addNamedAction(m_menu, QStringLiteral("miDelete"), QStringLiteral("删除"));
    // The slots are bound by position, so the order of the three actions added above must not
    // change.
    const QList<QAction*> actions = m_menu->actions();
    connect(actions[0], &QAction::triggered, this, &QuickContactsPage::sendFocused);
    connect(actions[1], &QAction::triggered, this, &QuickContactsPage::addNewCustomer);
    connect(actions[2], &QAction::triggered, this, &QuickContactsPage::removeFocused);

    connect(m_tree, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_tree->viewport()->mapToGlobal(at)); });
    connect(m_tree, &QTreeView::doubleClicked, this, &QuickContactsPage::sendFocused);
    connect(m_cbSearch, &QLineEdit::textChanged, this, &QuickContactsPage::search);
    // A reset removes the view's index widgets, so the send buttons are placed again after each
    // one.
    connect(m_contacts, &QAbstractItemModel::modelReset, this, &QuickContactsPage::placeSendButtons);

    // Loaded after every connection exists, so the first reset already gets its buttons.
    if (!m_contacts->load(userId))
        reportError();
}

QuickContactsPage::~QuickContactsPage() = default;

void QuickContactsPage::placeSendButtons()
{
    // Runs over all rows each time: with 3 contacts, 3 new buttons are made, and each replaces the
    // widget its cell held.
    for (int row = 0; row < m_contacts->rowCount(); ++row) {
        const QPersistentModelIndex cell = m_contacts->index(row, QuickContactList::SendColumn);
        auto* button = new QPushButton(QStringLiteral("发送"));
        button->setObjectName(QStringLiteral("sendButton"));
        // The button takes no focus, so clicking it does not move the tree's current row.
        button->setFocusPolicy(Qt::NoFocus);
        // The button stays with its contact when rows above it go.
        connect(button, &QPushButton::clicked, this, [this, cell] {
            // Once its row is removed the persistent index is invalid, and a click then does
            // nothing.
            if (cell.isValid())
                Q_EMIT sendRequested(m_contacts->contact(cell.row()).number);
        });
        // The view takes ownership of the button.
        m_tree->setIndexWidget(cell, button);
    }
}

std::optional<int> QuickContactsPage::focusedRow() const
{
    // Any column of the current row counts; no current index means no row.
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return current.row();
}

void QuickContactsPage::sendFocused()
{
    if (const auto row = focusedRow())
        Q_EMIT sendRequested(m_contacts->contact(*row).number);
}

void QuickContactsPage::addNewCustomer()
{
    // Without a hook set, the command does nothing.
    if (!m_newCustomer)
        return;
    const std::optional<int> customerId = m_newCustomer(this);
    // nullopt means the editor was cancelled; only a saved customer is added to the model.
    if (customerId && !m_contacts->addCustomer(*customerId))
        reportError();
}

void QuickContactsPage::removeFocused()
{
    const auto row = focusedRow();
    if (!row)
        return;
    // The question text comes from the model for that row. Declining leaves the list as it is.
    if (!dialogService().question(this, QStringLiteral("提示"), m_contacts->removeQuestion(*row)))
        return;
    if (!m_contacts->remove(*row))
        reportError();
}

// Runs on every edit of the box. With no match, the current row stays where it was. A match
// becomes the current row, in the name column, and is scrolled into view.
void QuickContactsPage::search(const QString& text)
{
    const auto row = m_contacts->find(text);
    if (!row)
        return;
    const QModelIndex found = m_contacts->index(*row, QuickContactList::NameColumn);
    m_tree->setCurrentIndex(found);
    m_tree->scrollTo(found);
}

void QuickContactsPage::reportError()
{
    dialogService().error(this, QStringLiteral("提示"), m_contacts->lastError());
}
