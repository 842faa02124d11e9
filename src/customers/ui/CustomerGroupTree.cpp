/*
 * Shows customer groups as a lazily filled tree: top-level groups are read by loadRoot, and a
 * group's sub-groups are read again from CustomerGroups every time its node is expanded. Each node
 * keeps its group id in the item data, and groupIdOf reads it back, so every command works from
 * the current node's id. The m_quiet flag is held while the tree is changed by code, so expansions
 * and current-item changes made that way neither reload children nor emit groupSelected. The
 * context menu creates, renames and deletes groups through the store and then updates only the
 * affected nodes; drops of encoded customer ids move those customers into the group under the
 * cursor and emit customersMoved.
 */
#include "CustomerGroupTree.h"

#include "customers/CustomerIds.h"
#include "util/ui/DialogService.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStyle>

namespace {

// The item data role holding a node's group id; a node without it has no group.
constexpr int groupIdRole = Qt::UserRole;

const QString notice = QStringLiteral("提示");

} // namespace

CustomerGroupTree::CustomerGroupTree(const QSqlDatabase& db, QWidget* parent)
    : QTreeWidget(parent)
    , m_groups(db)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("Cust_group_tree"));
    setToolTip(QStringLiteral("点击右键管理分组"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(true);

    m_groupIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The open-folder pixmap is registered for the Selected mode, so a selected group shows an
    // open folder and the others a closed one.
    m_groupIcon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);

    m_menu->setObjectName(QStringLiteral("PopupMenu2"));
    // Each action gets an object name and is connected to a member function of this tree taking no
    // arguments.
    const auto addAction = [this](const char* name, const QString& text, void (CustomerGroupTree::*slot)()) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_newSibling =
            addAction("MenuItem1", QStringLiteral("新建相邻分组"), &CustomerGroupTree::newSiblingGroup);
    m_newChild = addAction("MenuItem2", QStringLiteral("新建下级分组"), &CustomerGroupTree::newChildGroup);
    m_menu->addSeparator();
    m_rename = addAction("MenuItem4", QStringLiteral("修改分组名"), &CustomerGroupTree::renameSelectedGroup);
    m_menu->addSeparator();
    m_delete = addAction("MenuItem6", QStringLiteral("删除分组"), &CustomerGroupTree::deleteSelectedGroup);
    // Refresh rebuilds the whole tree from the top level, dropping every loaded sub-group and the
    // current node.
    m_refresh = addAction("MenuItem7", QStringLiteral("刷新"), &CustomerGroupTree::loadRoot);

    connect(this, &QTreeWidget::itemExpanded, this, &CustomerGroupTree::itemExpandedHandler);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { currentItemChangedHandler(current); });
}

// Example: ids 3, 17 and 42 become the bytes "3,17,42"; an empty list gives an empty payload.
QByteArray CustomerGroupTree::encodeCustomerIds(const QList<int>& customerIds)
{
    QStringList parts;
    for (const int id : customerIds)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(',')).toUtf8();
}

// Empty parts are skipped, spaces are trimmed and non-numeric parts dropped: "3, 17,,x,42" gives
// 3, 17 and 42.
QList<int> CustomerGroupTree::decodeCustomerIds(const QByteArray& payload)
{
    QList<int> ids;
    for (const QString& part : QString::fromUtf8(payload).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

QTreeWidgetItem* CustomerGroupTree::makeItem(const CustomerGroup& group) const
{
    auto* item = new QTreeWidgetItem(QStringList(group.name));
    item->setData(0, groupIdRole, group.id);
    item->setIcon(0, m_groupIcon);
    // A group with sub-groups shows an expand arrow before any child nodes exist, which is what
    // lets the user expand it and trigger fillChildren.
    item->setChildIndicatorPolicy(group.hasChildren ? QTreeWidgetItem::ShowIndicator
                                                    : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

void CustomerGroupTree::showDatabaseError(const QString& error)
{
    dialogService().error(this, QStringLiteral("系统提示："), error);
}

void CustomerGroupTree::loadRoot()
{
    // clear() and adding items move the current item; being quiet keeps that from emitting
    // groupSelected.
    m_quiet = true;
    clear();
    const std::optional<QList<CustomerGroup>> groups = m_groups.children(CustomerGroups::topLevel);
    if (groups) {
        for (const CustomerGroup& group : *groups)
            addTopLevelItem(makeItem(group));
    }
    m_quiet = false;
    if (!groups)
        showDatabaseError(m_groups.lastError());
}

void CustomerGroupTree::fillChildren(QTreeWidgetItem* parent)
{
    const std::optional<int> parentId = groupIdOf(parent);
    if (!parentId)
        return;
    // The previous quiet state is restored instead of cleared, because createGroup calls this
    // while already quiet.
    const bool wasQuiet = m_quiet;
    m_quiet = true;
    // Old child nodes are deleted before the re-read, so each expansion shows exactly what the
    // store returns.
    qDeleteAll(parent->takeChildren());
    const std::optional<QList<CustomerGroup>> groups = m_groups.children(*parentId);
    if (groups) {
        for (const CustomerGroup& group : *groups)
            parent->addChild(makeItem(group));
    }
    // Once the children are read, a group with none found loses its arrow.
    parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    m_quiet = wasQuiet;
    if (!groups)
        showDatabaseError(m_groups.lastError());
}

void CustomerGroupTree::itemExpandedHandler(QTreeWidgetItem* item)
{
    // Expansions made by code while quiet, such as in createGroup, do not read the children again.
    if (!m_quiet)
        fillChildren(item);
}

void CustomerGroupTree::currentItemChangedHandler(QTreeWidgetItem* current)
{
    if (m_quiet)
        return;
    if (const std::optional<int> id = groupIdOf(current))
        Q_EMIT groupSelected(*id);
}

std::optional<int> CustomerGroupTree::groupIdOf(const QTreeWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    const QVariant id = item->data(0, groupIdRole);
    if (!id.isValid())
        return std::nullopt;
    return id.toInt();
}

std::optional<int> CustomerGroupTree::selectedGroupId() const
{
    return groupIdOf(currentItem());
}

QTreeWidgetItem* CustomerGroupTree::findGroup(int groupId) const
{
    // Walks every node now in the tree, including collapsed ones, and returns the first match;
    // groups whose parents were never expanded have no node and give nullptr. The const_cast is
    // needed because the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<CustomerGroupTree*>(this)); *it; ++it) {
        if (groupIdOf(*it) == groupId)
            return *it;
    }
    return nullptr;
}

void CustomerGroupTree::createGroup(const QString& caption, int parentId, QTreeWidgetItem* parentItem)
{
    const std::optional<QString> name =
            dialogService().inputText(this, caption, QStringLiteral("分组名:"), QString(), false);
    if (!name || name->trimmed().isEmpty())
        return;
    // The group is stored before any node is made, so a database failure leaves the tree
    // untouched.
    const std::optional<int> id = m_groups.create(*name, parentId);
    if (!id) {
        showDatabaseError(m_groups.lastError());
        return;
    }
    QTreeWidgetItem* item = nullptr;
    m_quiet = true;
    if (parentItem) {
        // Reading the parent's sub-groups again shows what other writers added too.
        fillChildren(parentItem);
        parentItem->setExpanded(true);
        // Finds the new node by the id the store returned; if the re-read does not contain it, no
        // node becomes current.
        for (int i = 0; i < parentItem->childCount() && !item; ++i) {
            if (groupIdOf(parentItem->child(i)) == *id)
                item = parentItem->child(i);
        }
    } else {
        // A top-level group is added locally without rereading the top level; it has no sub-groups
        // yet, so no arrow.
        item = makeItem({*id, name->trimmed(), parentId, false});
        addTopLevelItem(item);
    }
    // Quiet ends before setCurrentItem, so selecting the new group does emit groupSelected.
    m_quiet = false;
    if (item)
        setCurrentItem(item);
}

void CustomerGroupTree::newChildGroup()
{
    QTreeWidgetItem* selected = currentItem();
    const std::optional<int> selectedId = groupIdOf(selected);
    // With no current group the new group goes to the top level, the same as a sibling of a
    // top-level group.
    createGroup(QStringLiteral("新建下级客户分组"), selectedId.value_or(CustomerGroups::topLevel),
                selectedId ? selected : nullptr);
}

void CustomerGroupTree::newSiblingGroup()
{
    QTreeWidgetItem* selected = currentItem();
    // A top-level node has no parent item, so its sibling is created at the top level.
    QTreeWidgetItem* parentItem = selected ? selected->parent() : nullptr;
    const std::optional<int> parentId = groupIdOf(parentItem);
    createGroup(QStringLiteral("新建相邻客户分组"), parentId.value_or(CustomerGroups::topLevel),
                parentId ? parentItem : nullptr);
}

void CustomerGroupTree::renameSelectedGroup()
{
    QTreeWidgetItem* selected = currentItem();
    const std::optional<int> id = groupIdOf(selected);
    if (!id)
        return;
    const std::optional<QString> name = dialogService().inputText(
            this, QStringLiteral("修改客户分组"), QStringLiteral("分组名:"), selected->text(0), false);
    if (!name || name->trimmed().isEmpty())
        return;
    // The store receives the name as typed, while the node shows it trimmed.
    if (!m_groups.rename(*id, *name)) {
        showDatabaseError(m_groups.lastError());
        return;
    }
    selected->setText(0, name->trimmed());
}

void CustomerGroupTree::deleteSelectedGroup()
{
    QTreeWidgetItem* selected = currentItem();
    const std::optional<int> id = groupIdOf(selected);
    if (!id)
        return;
    // The default group is refused before the user is asked to confirm.
    if (*id == CustomerIds::defaultGroup) {
        dialogService().information(this, notice, QStringLiteral("对不起，不能删除默认分组！"));
        return;
    }
    if (!dialogService().question(this, notice,
                                  QStringLiteral("确定要删除 ") + selected->text(0) + QStringLiteral("吗？")))
        return;
    const QString hasSubgroups = QStringLiteral("无法删除，请先删除该组下的子分组!");
    // This only sees loaded child nodes; sub-groups never expanded are caught by the store's
    // HasSubgroups result below.
    if (selected->childCount() > 0) {
        dialogService().warning(this, notice, hasSubgroups);
        return;
    }
    switch (m_groups.remove(*id)) {
    case CustomerGroups::Removal::HasSubgroups:
        dialogService().warning(this, notice, hasSubgroups);
        return;
    case CustomerGroups::Removal::DefaultGroup:
        dialogService().information(this, notice, QStringLiteral("对不起，不能删除默认分组！"));
        return;
    case CustomerGroups::Removal::Failed:
        showDatabaseError(m_groups.lastError());
        return;
    case CustomerGroups::Removal::Removed:
        break;
    }
    // Deleting the item removes it from its parent or the top level of the tree.
    delete selected;
    dialogService().information(this, notice, QStringLiteral("删除成功，该分组下的客户已转移到默认分组中！"));
}

void CustomerGroupTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The same full menu appears wherever the user clicks; each command checks the current node
    // itself.
    m_menu->popup(event->globalPos());
}

void CustomerGroupTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(customerIdsMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CustomerGroupTree::dragMoveEvent(QDragMoveEvent* event)
{
    // The drop indicator is shown only over nodes that carry a group id.
    if (event->mimeData()->hasFormat(customerIdsMimeType()) && groupIdOf(itemAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CustomerGroupTree::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(customerIdsMimeType())) {
        event->ignore();
        return;
    }
    // The ids are decoded here and the target is worked out again from the drop position, not from
    // the last drag move.
    if (dropCustomers(event->position().toPoint(),
                      decodeCustomerIds(event->mimeData()->data(customerIdsMimeType()))))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool CustomerGroupTree::dropCustomers(const QPoint& pos, const QList<int>& customerIds)
{
    const std::optional<int> groupId = groupIdOf(itemAt(pos));
    // An empty id list is refused, so a payload of only bad parts is ignored rather than sent to
    // the store.
    if (!groupId || customerIds.isEmpty())
        return false;
    if (!m_groups.moveCustomers(customerIds, *groupId)) {
        showDatabaseError(m_groups.lastError());
        return false;
    }
    // Emitted only after the store reports success, so listeners can reload that group's
    // customers.
    Q_EMIT customersMoved(*groupId);
    return true;
}
