#pragma once

#include "customers/CustomerGroups.h"

#include <QSqlDatabase>
#include <QTreeWidget>
#include <optional>

class QAction;
class QMenu;

// The tree of customer groups ("Cust_group_tree"). Sub-groups are read when their parent
// is expanded, every time; until then a group with sub-groups only shows that it has some.
// Its popup menu creates, renames and deletes groups; customers dropped on a group
// (customerIdsMimeType()) move into it.
class CustomerGroupTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CustomerGroupTree(const QSqlDatabase& db, QWidget* parent = nullptr);

    // The drag payload: customer ids as UTF-8 text separated by commas.
    static QString customerIdsMimeType() { return QStringLiteral("application/x-velmora-customer-ids"); }
    static QByteArray encodeCustomerIds(const QList<int>& customerIds);
    static QList<int> decodeCustomerIds(const QByteArray& payload);

    // (Re)reads the top level; also the popup menu's "刷新".
    void loadRoot();
    std::optional<int> selectedGroupId() const;
    // The group a node stands for; nothing for no node.
    static std::optional<int> groupIdOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* findGroup(int groupId) const;

    // The popup menu's commands.
    void newSiblingGroup();
    void newChildGroup();
    void renameSelectedGroup();
    void deleteSelectedGroup();

    QMenu* popupMenu() const { return m_menu; }
    QAction* newSiblingAction() const { return m_newSibling; }
    QAction* newChildAction() const { return m_newChild; }
    QAction* renameAction() const { return m_rename; }
    QAction* deleteAction() const { return m_delete; }
    QAction* refreshAction() const { return m_refresh; }

    // What a drop of customer ids at pos does: moves them into the group under pos.
    // Returns false when there is no group there or the move failed.
    bool dropCustomers(const QPoint& pos, const QList<int>& customerIds);

Q_SIGNALS:
    // A node with a group became the current one.
    void groupSelected(int groupId);
    // Dropped customers were moved into groupId (one transaction).
    void customersMoved(int groupId);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* makeItem(const CustomerGroup& group) const;
    void fillChildren(QTreeWidgetItem* parent);
    void createGroup(const QString& caption, int parentId, QTreeWidgetItem* parentItem);
    void showDatabaseError(const QString& error);
    void itemExpandedHandler(QTreeWidgetItem* item);
    void currentItemChangedHandler(QTreeWidgetItem* current);

    CustomerGroups m_groups;
    QIcon m_groupIcon;
    QMenu* m_menu;
    QAction* m_newSibling;
    QAction* m_newChild;
    QAction* m_rename;
    QAction* m_delete;
    QAction* m_refresh;
    bool m_quiet = false;
};
