/*
 * Checks MainMenuModel's static menu table without building any widgets. It covers which entries
 * stay visible after login for administrators and users, with and without the company hidden. It
 * also checks that each entry's parent is a menu defined before it, that the top-level menus come
 * in a fixed order and that ids repeat only for a shared command. Finally, each sending method
 * must enable exactly its own menu, and no method must enable none.
 */
#include "app/MainMenuModel.h"

#include <QHash>
#include <QSet>
#include <QTest>
#include <optional>

// Registered so the QTest data columns and QFETCH can carry optional enum values, including empty
// ones.
Q_DECLARE_METATYPE(std::optional<SendingMethod>)
Q_DECLARE_METATYPE(std::optional<MainCommand>)

class TestMainMenuModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibilityAfterLogin_data();
    void visibilityAfterLogin();
    void everyEntryHasItsMenu();
    void sendingMethodEnablesOneMenu_data();
    void sendingMethodEnablesOneMenu();

private:
    static MainMenuModel::Entry find(const QString& caption);
};

MainMenuModel::Entry TestMainMenuModel::find(const QString& caption)
{
    for (const MainMenuModel::Entry& e : MainMenuModel::entries()) {
        if (e.caption == caption)
            return e;
    }
    // A default-constructed Entry comes back when no caption matches; the caption QCOMPARE in
    // visibilityAfterLogin then fails rather than testing that empty entry.
    return {};
}

void TestMainMenuModel::visibilityAfterLogin_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("hideCompany");
    QTest::addColumn<bool>("visible");

    QTest::newRow("backup menu, administrator") << "备份/恢复(&B)" << true << false << true;
    QTest::newRow("backup menu, user") << "备份/恢复(&B)" << false << false << false;
    QTest::newRow("restore, user") << "数据恢复(&R)" << false << false << false;
    QTest::newRow("export, user") << "客户资料导出(&E)" << false << false << false;
    QTest::newRow("export keeps its place, administrator") << "客户资料导出(&E)" << true << false << true;
    QTest::newRow("user manager stays hidden for administrator") << "用户管理(&U)" << true << false << false;
    QTest::newRow("field settings stay hidden for administrator") << "信息设置(&S)" << true << false << false;
    QTest::newRow("customer list, user") << "客户资料管理(&C)" << false << false << true;
    QTest::newRow("memo pad hidden") << "备忘录(&B)" << true << false << false;
    QTest::newRow("business menu hidden") << "商务助理(&A)" << true << false << false;
    QTest::newRow("second gateway hidden") << "短信网关二" << true << false << false;
    QTest::newRow("phone menu hidden") << "手机设置(&O)" << true << false << false;
    QTest::newRow("first gateway shown") << "短信网关(&N)" << false << false << true;
    QTest::newRow("password change hidden") << "修改登陆密码(&P)" << true << false << false;
    QTest::newRow("company web shown") << "访问公司网站(&C)" << false << false << true;
    QTest::newRow("company web hidden with the maker") << "访问公司网站(&C)" << true << true << false;
    QTest::newRow("about stays with the maker hidden") << "关于(&A)..." << true << true << true;
}

void TestMainMenuModel::visibilityAfterLogin()
{
    QFETCH(QString, caption);
    QFETCH(bool, administrator);
    QFETCH(bool, hideCompany);
    QFETCH(bool, visible);
    const MainMenuModel::Entry entry = find(caption);
    QCOMPARE(entry.caption, caption);
    // hideCompany only matters for entries tied to the company, as the last two rows show: the
    // company web entry is hidden while the about entry stays.
    QCOMPARE(MainMenuModel::visibleAfterLogin(entry, administrator, hideCompany), visible);
}

void TestMainMenuModel::everyEntryHasItsMenu()
{
    QSet<QString> menus;
    QStringList topLevel;
    for (const MainMenuModel::Entry& e : MainMenuModel::entries()) {
        // Entries must come after their parent menu: `menus` only holds the menus seen so far, so
        // a child listed before its parent fails here.
        if (e.parent.isEmpty())
            topLevel << e.caption;
        else
            QVERIFY2(menus.contains(e.parent), qPrintable(e.caption));
        if (e.isMenu)
            menus.insert(e.caption);
    }
    // Top-level captions in table order, so moving a top-level menu also breaks this comparison.
    QCOMPARE(topLevel, (QStringList{QStringLiteral("信息(&F)"), QStringLiteral("短信(&M)"),
                                    QStringLiteral("商务助理(&A)"), QStringLiteral("查询(&Q)"),
                                    QStringLiteral("系统(&S)"), QStringLiteral("帮助(&H)")}));
    // Every id but the one command two menus offer names a single entry.
    QHash<int, QString> captions;
    // Each id is looked up before it is inserted, so the first caption seen for an id is the one
    // every later repeat must match.
    for (const MainMenuModel::Entry& e : MainMenuModel::entries()) {
        const auto known = captions.constFind(int(e.id));
        QVERIFY2(known == captions.cend() || *known == e.caption, qPrintable(e.caption));
        captions.insert(int(e.id), e.caption);
    }
    // Navigation entries without a menu command are skipped; the others must point at an id the
    // table defines.
    for (const MainMenuModel::NavigationEntry& n : MainMenuModel::navigationEntries())
        QVERIFY2(!n.menuCommand || captions.contains(int(*n.menuCommand)), qPrintable(n.caption));
}

void TestMainMenuModel::sendingMethodEnablesOneMenu_data()
{
    QTest::addColumn<std::optional<SendingMethod>>("method");
    QTest::addColumn<std::optional<MainCommand>>("enabled");
    QTest::newRow("phone") << std::optional(SendingMethod::Phone) << std::optional(MainCommand::PhoneMenu);
    QTest::newRow("gateway one") << std::optional(SendingMethod::MobileGateway)
                                 << std::optional(MainCommand::Gateway1Menu);
    QTest::newRow("gateway two") << std::optional(SendingMethod::TelecomGateway)
                                 << std::optional(MainCommand::Gateway2Menu);
    QTest::newRow("during a change") << std::optional<SendingMethod>() << std::optional<MainCommand>();
}

void TestMainMenuModel::sendingMethodEnablesOneMenu()
{
    QFETCH(std::optional<SendingMethod>, method);
    QFETCH(std::optional<MainCommand>, enabled);
    // Each method menu is compared with the expected one; with no method the expected value is
    // empty, and a command never equals an empty optional, so every menu must be disabled.
    for (const MainCommand menu : MainMenuModel::sendingMethodMenus())
        QCOMPARE(MainMenuModel::enabledForSendingMethod(menu, method), menu == enabled);
}

QTEST_GUILESS_MAIN(TestMainMenuModel)
#include "tst_mainmenumodel.moc"
