/*
 * Tests the SMS monitor window and its pages. Each case gets a fresh engine, phone objects and
 * test database from init, with dialogs answered by a scripted dialog service installed through a
 * scope, and user 1 logged in. Windows are made and destroyed inside the cases while the engine
 * lives from init to cleanup. This lets the cases check that state kept by the engine or the
 * settings survives a window. The quick-contact cases seed quick_list for two users and drive the
 * page through its menu actions, tree and search box. The records case fixes the clock and checks
 * which day's rows the today page reads.
 */
#include "EngineTestDatabase.h"
#include "ScriptedDialogService.h"
#include "core/AppConfig.h"
#include "core/LoginSession.h"
#include "engine/QuickContactList.h"
#include "engine/SmsEngine.h"
#include "engine/SmsListModel.h"
#include "engine/ui/QuickContactsPage.h"
#include "engine/ui/SmsMonitorWindow.h"
#include "messaging/SmsRecordModel.h"
#include "messaging/ui/SmsRecordPanel.h"
#include "net/GatewayProxies.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"
#include "util/Clock.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

// The monitor window's pages: the quick contacts of the logged-in user, today's records
// and the engine's lists, captions, sorting and log group, over an engine that outlives
// it.
class TestSmsMonitorWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void createsPagesOverTheEngine();
    void listKeepsAtMost501Rows();
    void sortingDefaultsAndPersists_data();
    void sortingDefaultsAndPersists();
    void countersShowInTheCaptions();
    void eventLogGroupFollowsTheLog();
    void eachListKeepsItsOwnSortKey_data();
    void eachListKeepsItsOwnSortKey();
    void quickContactsSendTheNumber_data();
    void quickContactsSendTheNumber();
    void quickContactsRemoveAfterTheQuestion_data();
    void quickContactsRemoveAfterTheQuestion();
    void quickContactsTakeANewCustomer();
    void quickContactsSearchByName();
    void todaysRecordsAreReadWhenThePageIsShown();

private:
    // Every window is built over the same engine, phone connections and database connection; the
    // engine runs only in cases that start it.
    std::unique_ptr<SmsMonitorWindow> makeWindow()
    {
        return std::make_unique<SmsMonitorWindow>(*m_engine, m_phones->connections, m_db->db());
    }
    // Reads one column's display text for every row through the view's model, so the result
    // follows the view's current sort.
    static QStringList column(QTableView* view, int column)
    {
        QStringList values;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            values << view->model()->index(row, column).data().toString();
        return values;
    }
    // Only content and number are filled in; every row gets the same number unless the caller
    // overrides it.
    static SmsListRow row(const QString& content)
    {
        SmsListRow r;
        r.content = content;
        r.number = QStringLiteral("13800138000");
        return r;
    }

    // Seeds a quick-contact row with tel_type 1; a failed insert fails the case, and QVERIFY
    // returns from this helper only.
    void addQuick(int customerId, const QString& name, const QString& tel, int userId)
    {
        QSqlQuery q(m_db->db());
        q.prepare(
                u"insert into quick_list(cust_id, cust_name, tel, tel_type, user_id) values(?, ?, ?, 1, ?)"_s);
        for (const QVariant& value : QVariantList{customerId, name, tel, userId})
            q.addBindValue(value);
        QVERIFY(q.exec());
    }
    // Every record has the same name, number and status, so only the time and content tell the
    // rows apart in the today page's filtering and ordering.
    void addRecord(const QString& time, const QString& content)
    {
        QSqlQuery q(m_db->db());
        q.prepare(u"insert into SmsRecordTable(SmsTime, Name, PhoneNumber, Status, SmsContent) "
                  "values(?, '张三', '13900000001', '接收', ?)"_s);
        q.addBindValue(time);
        q.addBindValue(content);
        QVERIFY(q.exec());
    }
    // Finds a page menu action by object name, or returns nullptr when none has that name.
    static QAction* menuAction(QuickContactsPage* page, const QString& name)
    {
        for (QAction* action : page->menu()->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }
    // Contact names in model order.
    static QStringList names(QuickContactsPage* page)
    {
        QStringList found;
        for (const auto& c : page->contacts()->contacts())
            found << c.name;
        return found;
    }
    // The quick-contacts page of a monitor for user 1, with 张三, 李四 and 王五 in its list
    // and 赵六 in user 2's.
    std::unique_ptr<SmsMonitorWindow> makeWindowWithContacts()
    {
        addQuick(3, u"张三"_s, u"13900000003"_s, 1);
        addQuick(4, u"李四"_s, u"13900000004"_s, 1);
        addQuick(6, u"赵六"_s, u"13900000006"_s, 2);
        // Inserted after user 2's row, so that row sits between user 1's rows; the page must still
        // list only user 1's three contacts, in insertion order.
        addQuick(5, u"王五"_s, u"13900000005"_s, 1);
        auto window = makeWindow();
        // Shown, so that focus changes and mouse events reach the page's widgets.
        window->show();
        return window;
    }

    std::unique_ptr<EngineTestDatabase> m_db;
    std::unique_ptr<EnginePhones> m_phones;
    std::unique_ptr<SmsEngine> m_engine;
    // Holds the queued answers and the texts of the dialogs shown; init clears it so answers do
    // not leak between cases.
    ScriptedDialogService m_dialogs;
    // Routes dialogs to m_dialogs while it exists; cleanup resets it after the engine and database
    // are gone.
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestSmsMonitorWindow::init()
{
    m_dialogs.clear();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
    // The logged-in user is id 1, whose quick list the page loads.
    LoginSession::current() = {u"lily"_s, 1};
    m_db = std::make_unique<EngineTestDatabase>();
    m_phones = std::make_unique<EnginePhones>(*m_db);
    // Built with default timings and not started; cases that need a running engine call start
    // themselves.
    m_engine = std::make_unique<SmsEngine>(m_db->homePath(), AppConfig::current(), m_phones->connections);
}

void TestSmsMonitorWindow::cleanup()
{
    m_engine.reset();
    m_phones.reset();
    GatewayProxies::setSmsService(nullptr);
    m_db.reset();
    m_scope.reset();
    // Undoes any fixed time a case has set.
    Clock::reset();
}

void TestSmsMonitorWindow::createsPagesOverTheEngine()
{
    // Started before the window, so the engine is already running when the first window is made
    // and when it is destroyed.
    QVERIFY(m_engine->start());
    {
        auto window = makeWindow();
        QCOMPARE(&window->engine(), m_engine.get());
        QCOMPARE(window->windowTitle(), QStringLiteral("发送短信"));
        QCOMPARE(window->pages()->count(), 3);
        QCOMPARE(window->pages()->tabText(2), QStringLiteral("短信网关监控"));
        QCOMPARE(window->pages()->currentIndex(), 0);
        QVERIFY(window->outgoingList()->isColumnHidden(4));
        QVERIFY(window->incomingList()->isColumnHidden(4));
        QCOMPARE(window->outgoingList()->model()->headerData(5, Qt::Horizontal).toString(),
                 QStringLiteral("状态"));
        QCOMPARE(window->outgoingList()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    // The window's end is not the engine's: it runs on, and what it lists meanwhile
    // shows in the next window over it.
    QVERIFY(m_engine->isRunning());
    QVERIFY(m_engine->sendTimerActive());
    // Added while no window exists: the engine's list keeps the row, and the next window shows it.
    m_engine->outgoingList().addRow(row(QStringLiteral("while no window was open")));
    auto window = makeWindow();
    QCOMPARE(column(window->outgoingList(), 0), QStringList{QStringLiteral("while no window was open")});
}

void TestSmsMonitorWindow::listKeepsAtMost501Rows()
{
    SmsListModel model(SmsListModel::Kind::Outgoing);
    // 502 rows go in. The oldest, 1, is dropped, leaving 501 rows with 2 first and the newest,
    // 502, last.
    for (int i = 1; i <= 502; ++i)
        model.addRow(row(QString::number(i)));
    QCOMPARE(model.rowCount(), 501);
    QCOMPARE(model.rows().first().content, QStringLiteral("2"));
    QCOMPARE(model.rows().last().content, QStringLiteral("502"));
}

void TestSmsMonitorWindow::sortingDefaultsAndPersists_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    // With no stored choice, the list sorts by column 0, descending.
    QTest::newRow("nothing stored: first column, descending") << QList<int>{} << 0 << false;
    // Clicking column 0, which is already the sort column, flips it to ascending.
    QTest::newRow("same column twice reverses") << QList<int>{0} << 0 << true;
    // A second click on the same column returns it to descending.
    QTest::newRow("twice more is back") << QList<int>{0, 0} << 0 << false;
    // Clicking column 1 moves the sort there and keeps the descending direction.
    QTest::newRow("another column keeps the direction") << QList<int>{1} << 1 << false;
}

void TestSmsMonitorWindow::sortingDefaultsAndPersists()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, column);
    QFETCH(bool, ascending);
    {
        auto window = makeWindow();
        // Header clicks are emitted directly, and the window is destroyed at the end of the block.
        // The settings checked next must therefore hold the choice without any window open.
        for (int c : clicks)
            Q_EMIT window->outgoingList()->horizontalHeader()->sectionClicked(c);
    }
    QCOMPARE(m_phones->settings.sortColumn(SmsServerSettings::SortList::Outgoing), column);
    QCOMPARE(m_phones->settings.sortUp(SmsServerSettings::SortList::Outgoing), ascending);

    // After a restart the list sorts the same way, case-insensitively, new rows included.
    auto window = makeWindow();
    SmsListModel& list = window->engine().outgoingList();
    // The rows go in unsorted as b, A, c, with the number set to the text as well, so column 0 or
    // 1 gives the same order. A sorting before b shows that case is ignored.
    for (const QString& text : {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")}) {
        SmsListRow r = row(text);
        r.number = text;
        list.addRow(r);
    }
    const QStringList expected =
            ascending ? QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}
                      : QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("A")};
    QCOMPARE(TestSmsMonitorWindow::column(window->outgoingList(), column), expected);
}

void TestSmsMonitorWindow::countersShowInTheCaptions()
{
    auto window = makeWindow();
    QCOMPARE(window->outgoingGroup()->title(), QStringLiteral("发送短信 ( 成功发送 0 条 ，发送失败 0 条 )"));
    QCOMPARE(window->incomingGroup()->title(), QStringLiteral("已接收短信 (0 条)"));
    // The counters are set directly on the engine state and countersChanged is emitted by hand.
    // The group titles must update from that signal alone.
    window->engine().state().sent = 3;
    window->engine().state().failed = 1;
    window->engine().state().received = 2;
    Q_EMIT window->engine().countersChanged();
    QCOMPARE(window->outgoingGroup()->title(), QStringLiteral("发送短信 ( 成功发送 3 条 ，发送失败 1 条 )"));
    QCOMPARE(window->incomingGroup()->title(), QStringLiteral("已接收短信 (2 条)"));
}

void TestSmsMonitorWindow::eventLogGroupFollowsTheLog()
{
    // With the gateway-log setting off, a device event leaves the log group hidden on page 2, and
    // a network event shows it again.
    m_phones->settings.setUseGatewayLog(false);
    auto window = makeWindow();
    window->show();
    window->pages()->setCurrentIndex(2);
    m_phones->log.addDeviceEvent(EngineEventLog::NoDevice, QStringLiteral("开始连接"));
    QTRY_VERIFY(!window->logGroup()->isVisible());
    // A network line shows the group again.
    m_phones->log.addNetworkEvent(1, QStringLiteral("短信网关连接"), 0, QStringLiteral("成功"));
    QTRY_VERIFY(window->logGroup()->isVisible());
    QVERIFY(window->logList()->model()->rowCount() >= 1);
}

void TestSmsMonitorWindow::eachListKeepsItsOwnSortKey_data()
{
    QTest::addColumn<SmsServerSettings::SortList>("list");
    QTest::newRow("outgoing") << SmsServerSettings::SortList::Outgoing;
    QTest::newRow("incoming") << SmsServerSettings::SortList::Incoming;
    QTest::newRow("event log") << SmsServerSettings::SortList::GatewayLog;
}

void TestSmsMonitorWindow::eachListKeepsItsOwnSortKey()
{
    QFETCH(SmsServerSettings::SortList, list);
    using SortList = SmsServerSettings::SortList;
    auto window = makeWindow();
    QTableView* view = list == SortList::Outgoing   ? window->outgoingList()
                       : list == SortList::Incoming ? window->incomingList()
                                                    : window->logList();
    // Two clicks on column 2: the first moves the sort there, still descending, and the second
    // flips it to ascending.
    Q_EMIT view->horizontalHeader()->sectionClicked(2);
    Q_EMIT view->horizontalHeader()->sectionClicked(2);
    // Only the clicked list's key changes; the other two lists stay at column 0, descending.
    for (const SortList other : {SortList::Outgoing, SortList::Incoming, SortList::GatewayLog}) {
        QCOMPARE(m_phones->settings.sortColumn(other), other == list ? 2 : 0);
        QCOMPARE(m_phones->settings.sortUp(other), other == list);
    }
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 2);
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

void TestSmsMonitorWindow::quickContactsSendTheNumber_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("the row's 发送 button") << u"button"_s;
    QTest::newRow("double-click") << u"double-click"_s;
    QTest::newRow("menu 发送短信") << u"menu"_s;
}

void TestSmsMonitorWindow::quickContactsSendTheNumber()
{
    QFETCH(QString, way);
    auto window = makeWindowWithContacts();
    QCOMPARE(window->pages()->currentIndex(), 0);
    QuickContactsPage* page = window->quickContactsPage();
    QCOMPARE(page->contacts()->headerData(QuickContactList::NumberColumn, Qt::Horizontal).toString(),
             u"号码"_s);
    QCOMPARE(names(page), (QStringList{u"张三"_s, u"李四"_s, u"王五"_s}));
    QSignalSpy sent(page, &QuickContactsPage::sendRequested);

    // With nothing focused, the menu sends nothing.
    menuAction(page, u"miSendSms"_s)->trigger();
    QCOMPARE(sent.count(), 0);

    QTreeView* tree = page->tree();
    // Row 1 is 李四, number 13900000004, the contact every way of sending must send.
    const QModelIndex second = tree->model()->index(1, QuickContactList::NameColumn);
    if (way == u"button"_s) {
        // The button keeps its contact when a row above it goes.
        m_dialogs.pushAnswer(QMessageBox::Yes);
        tree->setCurrentIndex(tree->model()->index(0, 0));
        menuAction(page, u"miDelete"_s)->trigger();
        auto* button = qobject_cast<QPushButton*>(tree->indexWidget(tree->model()->index(0, 0)));
        QVERIFY(button);
        QCOMPARE(button->text(), u"发送"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), u"13900000004"_s);
        return;
    }
    if (way == u"double-click"_s) {
        // A double-click begins with a click, as the user's does.
        const QPoint at = tree->visualRect(second).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    } else {
        // Makes row 1 current, so the menu action has a focused contact to send.
        tree->setCurrentIndex(second);
        menuAction(page, u"miSendSms"_s)->trigger();
    }
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), u"13900000004"_s);
}

void TestSmsMonitorWindow::quickContactsRemoveAfterTheQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << QMessageBox::Yes << QStringList{u"张三"_s, u"王五"_s};
    QTest::newRow("no") << QMessageBox::No << QStringList{u"张三"_s, u"李四"_s, u"王五"_s};
}

void TestSmsMonitorWindow::quickContactsRemoveAfterTheQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, left);
    auto window = makeWindowWithContacts();
    QuickContactsPage* page = window->quickContactsPage();
    page->tree()->setCurrentIndex(page->tree()->model()->index(1, QuickContactList::NameColumn));
    // A single answer is queued; the texts check shows exactly one question was asked, naming the
    // contact and the number.
    m_dialogs.pushAnswer(answer);
    menuAction(page, u"miDelete"_s)->trigger();
    QCOMPARE(m_dialogs.texts(), QStringList{u"确定要将 李四[13900000004] 从常用联系人中删除吗？"_s});
    QCOMPARE(names(page), left);
    // The table count for user 1 must equal the names left, so after No all three rows remain in
    // the database as well.
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(u"select count(*) from quick_list where user_id = 1"_s) && q.next());
    QCOMPARE(q.value(0).toInt(), left.size());
}

void TestSmsMonitorWindow::quickContactsTakeANewCustomer()
{
    auto window = makeWindowWithContacts();
    QuickContactsPage* page = window->quickContactsPage();
    // The new customer has a number of his own and one already in user 2's list.
    std::optional<int> editorResult;
    int editorRuns = 0;
    // The editor is replaced by a function that counts its runs and returns nothing unless the
    // page is the owner. Otherwise it returns editorResult: empty at first (a cancel), then 8.
    page->setNewCustomer([&](QWidget* owner) {
        ++editorRuns;
        if (owner != page)
            return std::optional<int>();
        return editorResult;
    });
    m_db->addCustomer(8, u"新客户"_s, u"13900000008"_s);
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(u"insert into cust_phone(Tel, type, cust_id) values('13900000006', 1, 8)"_s));

    // Cancel in the editor adds nothing.
    menuAction(page, u"miAddCustomer"_s)->trigger();
    QCOMPARE(editorRuns, 1);
    QCOMPARE(page->contacts()->rowCount(), 3);

    // Customer 8's own number becomes the fourth row, while 13900000006 stays only in user 2's
    // list.
    editorResult = 8;
    menuAction(page, u"miAddCustomer"_s)->trigger();
    QCOMPARE(names(page), (QStringList{u"张三"_s, u"李四"_s, u"王五"_s, u"新客户"_s}));
    QCOMPARE(page->contacts()->contact(3).number, u"13900000008"_s);
    QVERIFY(q.exec(u"select user_id from quick_list where tel = '13900000006'"_s) && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    // The new row has its send button.
    QVERIFY(qobject_cast<QPushButton*>(page->tree()->indexWidget(page->tree()->model()->index(3, 0))));
    // Neither run showed a dialog.
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestSmsMonitorWindow::quickContactsSearchByName()
{
    auto window = makeWindowWithContacts();
    QuickContactsPage* page = window->quickContactsPage();
    QLineEdit* box = page->searchBox();
    QCOMPARE(box->objectName(), u"cbSearch"_s);
    QCOMPARE(box->placeholderText(), u"快速搜索"_s);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // Focus clears the placeholder; losing focus with an empty box brings it back.
    QVERIFY(box->placeholderText().isEmpty());

    // Typing 王 moves the current row to 王五, at row 2.
    box->insert(u"王"_s);
    QCOMPARE(page->tree()->currentIndex().row(), 2);
    // A name not in the list leaves the focus where it was.
    QTest::keyClicks(box, u"X"_s);
    QCOMPARE(page->tree()->currentIndex().row(), 2);
    // setText replaces the whole text, so the search runs on 李 alone and moves to row 1.
    box->setText(u"李"_s);
    QCOMPARE(page->tree()->currentIndex().row(), 1);

    box->clear();
    page->tree()->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(box->placeholderText(), u"快速搜索"_s);
    QVERIFY(box->text().isEmpty());
}

void TestSmsMonitorWindow::todaysRecordsAreReadWhenThePageIsShown()
{
    // Fixes the current time, so the record timed just before the previous midnight must be left
    // out.
    Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    addRecord(u"2026-12-12 23:59:59"_s, u"昨天"_s);
    addRecord(u"2026-12-13 08:00:00"_s, u"早上"_s);
    addRecord(u"2026-12-13 09:00:00"_s, u"上午"_s);
    auto window = makeWindow();
    window->show();
    SmsRecordPanel* panel = window->todayPanel();
    QCOMPARE(window->pages()->tabText(1), u"今日短信记录"_s);
    QCOMPARE(panel->findChild<QLabel*>(u"lbhome"_s)->text(), u"2026-12-13  最近500条短信 "_s);
    // On the today page the criteria panel is hidden and the search panel is visible.
    QVERIFY(!panel->findChild<QWidget*>(u"plCriteria"_s)->isVisibleTo(panel));
    QVERIFY(panel->findChild<QWidget*>(u"plSearch"_s)->isVisibleTo(panel));
    const auto contents = [panel] {
        QStringList found;
        for (int row = 0; row < panel->grid()->model()->rowCount(); ++row)
            found << panel->grid()->model()->index(row, SmsRecordModel::ContentColumn).data().toString();
        return found;
    };
    // Newest first: the 09:00 record comes before the 08:00 one.
    QCOMPARE(contents(), (QStringList{u"上午"_s, u"早上"_s}));

    // A record stored meanwhile shows when the page is shown.
    addRecord(u"2026-12-13 09:30:00"_s, u"刚才"_s);
    // Page 0 is current by default, so making page 1 current shows it and its rows are read again.
    window->pages()->setCurrentIndex(1);
    QCOMPARE(contents(), (QStringList{u"刚才"_s, u"上午"_s, u"早上"_s}));
    // So it does when the window comes back on that page.
    window->hide();
    addRecord(u"2026-12-13 09:45:00"_s, u"回来"_s);
    window->show();
    QCOMPARE(contents(), (QStringList{u"回来"_s, u"刚才"_s, u"上午"_s, u"早上"_s}));

    // After midnight the page shows the new day.
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(0, 5)));
    addRecord(u"2026-12-14 00:01:00"_s, u"新的一天"_s);
    // Leaving the page and returning reads it again for the new day: the label follows the clock
    // and the previous day's rows drop out.
    window->pages()->setCurrentIndex(2);
    window->pages()->setCurrentIndex(1);
    QCOMPARE(panel->findChild<QLabel*>(u"lbhome"_s)->text(), u"2026-12-14  最近500条短信 "_s);
    QCOMPARE(contents(), QStringList{u"新的一天"_s});
}

// QTEST_MAIN builds a QApplication, which the widgets, focus and mouse events in these cases need.
QTEST_MAIN(TestSmsMonitorWindow)
#include "tst_smsmonitorwindow.moc"
