/*
 * Tests CustomerGroupTree, a tree widget over cust_group. The default group has id -999 and
 * top-level groups have parent -1. Only the top level is read by loadRoot; an item's children are
 * read again from the database every time it expands. The popup menu's actions ask their questions
 * through ScriptedDialogService, so each test queues answers before triggering an action.
 * Selecting an item emits groupSelected with its id. Customer ids dropped onto a group in the
 * tree's own MIME type are moved into that group, and customersMoved is emitted.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "customers/ui/CustomerGroupTree.h"

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Collects the column-0 text of the direct children only, in tree order.
QStringList texts(const QTreeWidgetItem* parent)
{
    QStringList result;
    for (int i = 0; i < parent->childCount(); ++i)
        result.append(parent->child(i)->text(0));
    return result;
}

// Top-level items hang under the invisible root item, so the same helper serves both cases.
QStringList topTexts(const QTreeWidget& tree)
{
    return texts(tree.invisibleRootItem());
}

} // namespace

class TestCustomerGroupTree : public QObject
{
    Q_OBJECT

private:
    // Top level: the default group (-999), 1 "华东" with 2 "上海" below it (and 3 "浦东"
    // below that), 4 "华北".
    void fillGroups(const CustomerTestDatabase& fx)
    {
        fx.addGroup(1, u"华东"_s, -1);
        fx.addGroup(2, u"上海"_s, 1);
        fx.addGroup(3, u"浦东"_s, 2);
        fx.addGroup(4, u"华北"_s, -1);
    }

private Q_SLOTS:
    // Clears queued answers and recorded texts, so no test sees another test's dialogs.
    void init() { m_dialogs.clear(); }

    void loadsLazilyAndRereadsOnEveryExpansion();
    void selectingAGroupAnnouncesIt();
    void popupMenuHasTheCommands();
    void newGroup_data();
    void newGroup();
    void blankOrCancelledNameChangesNothing_data();
    void blankOrCancelledNameChangesNothing();
    void renameKeepsQuotesAndAllowsTheDefaultGroup();
    void deleteGroup_data();
    void deleteGroup();
    void droppedCustomersMoveIntoTheGroup();

private:
    ScriptedDialogService m_dialogs;
    // Declared after m_dialogs, so the scope is built after the service it refers to and destroyed
    // before it.
    ScriptedDialogService::Scope m_scope{m_dialogs};
};

void TestCustomerGroupTree::loadsLazilyAndRereadsOnEveryExpansion()
{
    CustomerTestDatabase fx;
    fillGroups(fx);
    CustomerGroupTree tree(fx.db());
    // Reads the top level only; children are not loaded until an item expands.
    tree.loadRoot();

    QCOMPARE(tree.objectName(), u"Cust_group_tree"_s);
    QCOMPARE(tree.toolTip(), u"点击右键管理分组"_s);
    QCOMPARE(topTexts(tree), QStringList({u"默认分组"_s, u"华东"_s, u"华北"_s}));
    QTreeWidgetItem* east = tree.findGroup(1);
    QVERIFY(east);
    // 华东 has no loaded children yet, but it shows an expand indicator because subgroups exist in
    // the database. 华北 has no subgroups, so it gets no indicator.
    QCOMPARE(east->childCount(), 0);
    QCOMPARE(east->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(tree.findGroup(4)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

    // Expanding reads only the direct children. 上海 gets an indicator because 浦东 lies below it.
    east->setExpanded(true);
    QCOMPARE(texts(east), QStringList({u"上海"_s}));
    QCOMPARE(east->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Another window or process adds a group meanwhile.
    fx.addGroup(9, u"江苏"_s, 1);
    // Collapsing and expanding again rereads the database, which picks up group 9 added after the
    // first load.
    east->setExpanded(false);
    east->setExpanded(true);
    QCOMPARE(texts(east), QStringList({u"上海"_s, u"江苏"_s}));
}

void TestCustomerGroupTree::selectingAGroupAnnouncesIt()
{
    CustomerTestDatabase fx;
    fillGroups(fx);
    CustomerGroupTree tree(fx.db());
    tree.loadRoot();
    QSignalSpy selected(&tree, &CustomerGroupTree::groupSelected);

    // Nothing is selected yet, so the id is empty.
    QVERIFY(!tree.selectedGroupId());
    tree.setCurrentItem(tree.findGroup(4));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 4);
    QCOMPARE(tree.selectedGroupId(), std::optional<int>(4));
    // Reloading the root does not emit groupSelected again; the count stays at 1.
    tree.loadRoot();
    QCOMPARE(selected.size(), 1);
}

void TestCustomerGroupTree::popupMenuHasTheCommands()
{
    CustomerTestDatabase fx;
    CustomerGroupTree tree(fx.db());
    QCOMPARE(tree.popupMenu()->objectName(), u"PopupMenu2"_s);
    const QList<QAction*> actions = {tree.newSiblingAction(), tree.newChildAction(), tree.renameAction(),
                                     tree.deleteAction(), tree.refreshAction()};
    QStringList names, captions;
    for (QAction* action : actions) {
        QVERIFY(tree.popupMenu()->actions().contains(action));
        names.append(action->objectName());
        captions.append(action->text());
    }
    QCOMPARE(names,
             QStringList({u"MenuItem1"_s, u"MenuItem2"_s, u"MenuItem4"_s, u"MenuItem6"_s, u"MenuItem7"_s}));
    QCOMPARE(captions,
             QStringList({u"新建相邻分组"_s, u"新建下级分组"_s, u"修改分组名"_s, u"删除分组"_s, u"刷新"_s}));
}

void TestCustomerGroupTree::newGroup_data()
{
    QTest::addColumn<bool>("child");
    QTest::addColumn<int>("selected"); // 0: nothing selected
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("parent");

    // A new child goes under the selected group, or to the top level (-1) when nothing is
    // selected. A new sibling takes the selected group's parent, so the sibling of group 2 gets
    // parent 1.
    QTest::newRow("child of a top-level group") << true << 1 << "新建下级客户分组" << 1;
    QTest::newRow("child of a sub-group") << true << 2 << "新建下级客户分组" << 2;
    QTest::newRow("child without selection") << true << 0 << "新建下级客户分组" << -1;
    QTest::newRow("sibling of a sub-group") << false << 2 << "新建相邻客户分组" << 1;
    QTest::newRow("sibling of a top-level group") << false << 4 << "新建相邻客户分组" << -1;
    QTest::newRow("sibling without selection") << false << 0 << "新建相邻客户分组" << -1;
}

void TestCustomerGroupTree::newGroup()
{
    QFETCH(bool, child);
    QFETCH(int, selected);
    QFETCH(QString, caption);
    QFETCH(int, parent);
    CustomerTestDatabase fx;
    fillGroups(fx);
    CustomerGroupTree tree(fx.db());
    tree.loadRoot();
    // Group 2 only becomes an item once group 1 is expanded, because loading is lazy.
    if (selected == 2)
        tree.findGroup(1)->setExpanded(true);
    if (selected)
        tree.setCurrentItem(tree.findGroup(selected));
    QSignalSpy selections(&tree, &CustomerGroupTree::groupSelected);

    // The name is stored trimmed, with its apostrophe kept as it is.
    m_dialogs.pushInput(u" Mary's 客户 "_s);
    (child ? tree.newChildAction() : tree.newSiblingAction())->trigger();

    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().at(0).caption, caption);
    QCOMPARE(m_dialogs.shown().at(0).text, u"分组名:"_s);
    QSqlQuery q(fx.db());
    QVERIFY(q.exec(u"select group_id, group_name, parent_group from cust_group where group_id > 4"_s));
    QVERIFY(q.next());
    // The new id is 5, one past the highest existing id, 4.
    QCOMPARE(q.value(0).toInt(), 5);
    QCOMPARE(q.value(1).toString(), u"Mary's 客户"_s);
    QCOMPARE(q.value(2).toInt(), parent);
    QVERIFY(!q.next());
    QTreeWidgetItem* item = tree.findGroup(5);
    QVERIFY(item);
    QCOMPARE(item->text(0), u"Mary's 客户"_s);
    // A top-level item has a null parent in QTreeWidget. value_or(-1) lets that case compare equal
    // to the stored parent -1.
    QCOMPARE(CustomerGroupTree::groupIdOf(item->parent()).value_or(-1), parent);
    // The new item becomes current and is announced exactly once.
    QCOMPARE(tree.currentItem(), item);
    QCOMPARE(selections.size(), 1);
    QCOMPARE(selections.at(0).at(0).toInt(), 5);
}

void TestCustomerGroupTree::blankOrCancelledNameChangesNothing_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    // An empty optional stands for a cancelled input dialog. The blank row gives only spaces,
    // which trim to an empty name.
    QTest::newRow("cancel") << std::optional<QString>();
    QTest::newRow("blank") << std::optional<QString>(u"   "_s);
}

void TestCustomerGroupTree::blankOrCancelledNameChangesNothing()
{
    QFETCH(std::optional<QString>, answer);
    CustomerTestDatabase fx;
    fillGroups(fx);
    CustomerGroupTree tree(fx.db());
    tree.loadRoot();
    tree.setCurrentItem(tree.findGroup(4));
    // Each action asks once, so one answer is queued per trigger.
    for (QAction* action : {tree.newChildAction(), tree.newSiblingAction(), tree.renameAction()}) {
        m_dialogs.pushInput(answer);
        action->trigger();
    }
    // Five rows are the four groups from fillGroups plus the default group.
    QCOMPARE(fx.count(u"select count(*) from cust_group"_s), 5);
    QCOMPARE(fx.scalar(u"select group_name from cust_group where group_id = 4"_s).toString(), u"华北"_s);
    QCOMPARE(topTexts(tree), QStringList({u"默认分组"_s, u"华东"_s, u"华北"_s}));
}

void TestCustomerGroupTree::renameKeepsQuotesAndAllowsTheDefaultGroup()
{
    CustomerTestDatabase fx;
    CustomerGroupTree tree(fx.db());
    tree.loadRoot();
    // The default group exists in a fresh database without fillGroups, and unlike delete, rename
    // is allowed on it.
    tree.setCurrentItem(tree.findGroup(-999));
    m_dialogs.pushInput(u"'未分组' 100%"_s);
    tree.renameAction()->trigger();
    QCOMPARE(fx.scalar(u"select group_name from cust_group where group_id = -999"_s).toString(),
             u"'未分组' 100%"_s);
    QCOMPARE(tree.findGroup(-999)->text(0), u"'未分组' 100%"_s);
    QCOMPARE(m_dialogs.shown().at(0).caption, u"修改客户分组"_s);
}

void TestCustomerGroupTree::deleteGroup_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("expandFirst");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");

    // Deleting the default group is refused before any question is asked. A group with subgroups
    // is refused after the Yes answer. Only a leaf answered Yes is deleted, and its customers move
    // to the default group.
    const QString removed = u"删除成功，该分组下的客户已转移到默认分组中！"_s;
    const QString hasSubgroups = u"无法删除，请先删除该组下的子分组!"_s;
    QTest::newRow("leaf group") << 4 << false << QMessageBox::Yes
                                << QStringList({u"确定要删除 华北吗？"_s, removed}) << true;
    QTest::newRow("answered no") << 4 << false << QMessageBox::No << QStringList({u"确定要删除 华北吗？"_s})
                                 << false;
    QTest::newRow("sub-groups, not expanded")
            << 1 << false << QMessageBox::Yes << QStringList({u"确定要删除 华东吗？"_s, hasSubgroups})
            << false;
    QTest::newRow("sub-groups, expanded") << 1 << true << QMessageBox::Yes
                                          << QStringList({u"确定要删除 华东吗？"_s, hasSubgroups}) << false;
    QTest::newRow("default group") << -999 << false << QMessageBox::Yes
                                   << QStringList({u"对不起，不能删除默认分组！"_s}) << false;
}

void TestCustomerGroupTree::deleteGroup()
{
    QFETCH(int, group);
    QFETCH(bool, expandFirst);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    CustomerTestDatabase fx;
    fillGroups(fx);
    // Two customers sit in the target group. Customer 3, in group 2, must never move in any row.
    fx.addCustomer(1, u"a"_s, group);
    fx.addCustomer(2, u"b"_s, group);
    fx.addCustomer(3, u"c"_s, 2);
    CustomerGroupTree tree(fx.db());
    tree.loadRoot();
    // Expanding first proves that subgroups are found whether or not they are loaded in the tree.
    if (expandFirst)
        tree.findGroup(group)->setExpanded(true);
    tree.setCurrentItem(tree.findGroup(group));

    m_dialogs.pushAnswer(answer);
    tree.deleteAction()->trigger();

    QCOMPARE(m_dialogs.texts(), messages);
    QCOMPARE(fx.count(u"select count(*) from cust_group where group_id = ?"_s, {group}), deleted ? 0 : 1);
    QCOMPARE(tree.findGroup(group) == nullptr, deleted);
    // After a delete, both customers are in -999. In the default-group row they were there from
    // the start.
    QCOMPARE(fx.count(u"select count(*) from cust_info where group_id = -999"_s),
             deleted || group == -999 ? 2 : 0);
    QCOMPARE(fx.count(u"select count(*) from cust_info where group_id = 2"_s), 1);
}

void TestCustomerGroupTree::droppedCustomersMoveIntoTheGroup()
{
    CustomerTestDatabase fx;
    fillGroups(fx);
    for (int id = 1; id <= 4; ++id)
        fx.addCustomer(id, u"c"_s, 4);
    CustomerGroupTree tree(fx.db());
    tree.resize(300, 300);
    tree.loadRoot();
    // The tree is shown and exposed so that visualItemRect gives real coordinates for the drop
    // point.
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy moved(&tree, &CustomerGroupTree::customersMoved);

    QMimeData mime;
    // The ids are encoded in the tree's own format, in no particular order.
    mime.setData(CustomerGroupTree::customerIdsMimeType(), CustomerGroupTree::encodeCustomerIds({3, 1, 2}));
    const QPoint onEast = tree.visualItemRect(tree.findGroup(1)).center();
    QDragEnterEvent enter(onEast, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    // The enter event is accepted because the MIME type matches.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(onEast, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &drop);

    QCOMPARE(moved.size(), 1);
    // One signal covers the whole drop and carries the target group id 1.
    QCOMPARE(moved.at(0).at(0).toInt(), 1);
    QCOMPARE(fx.count(u"select count(*) from cust_info where group_id = 1"_s), 3);
    // Customer 4 was not in the dropped list and stays in group 4.
    QCOMPARE(fx.count(u"select count(*) from cust_info where group_id = 4 and cust_id = 4"_s), 1);

    // Only customers of the list are taken.
    QMimeData text;
    // Plain text is not the tree's MIME type, so even a valid-looking id is refused.
    text.setText(u"4"_s);
    QDragEnterEvent foreign(onEast, Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &foreign);
    QVERIFY(!foreign.isAccepted());

    // Below the last node: no group, nothing moves.
    QVERIFY(!tree.dropCustomers(QPoint(5, tree.viewport()->height() - 2), {4}));
    QCOMPARE(fx.count(u"select count(*) from cust_info where group_id = 4"_s), 1);
    QCOMPARE(moved.size(), 1);
}

QTEST_MAIN(TestCustomerGroupTree)
#include "tst_customergrouptree.moc"
