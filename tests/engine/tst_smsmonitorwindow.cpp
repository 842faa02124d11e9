#include "EngineTestDatabase.h"
#include "core/AppConfig.h"
#include "engine/SmsEngine.h"
#include "engine/SmsListModel.h"
#include "engine/ui/SmsMonitorWindow.h"
#include "net/GatewayProxies.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// The monitor window's engine page: its lists, captions, sorting and log group, over an
// engine that outlives it.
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

private:
    std::unique_ptr<SmsMonitorWindow> makeWindow()
    {
        return std::make_unique<SmsMonitorWindow>(*m_engine, m_phones->connections);
    }
    static QStringList column(QTableView* view, int column)
    {
        QStringList values;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            values << view->model()->index(row, column).data().toString();
        return values;
    }
    static SmsListRow row(const QString& content)
    {
        SmsListRow r;
        r.content = content;
        r.number = QStringLiteral("13800138000");
        return r;
    }

    std::unique_ptr<EngineTestDatabase> m_db;
    std::unique_ptr<EnginePhones> m_phones;
    std::unique_ptr<SmsEngine> m_engine;
};

void TestSmsMonitorWindow::init()
{
    m_db = std::make_unique<EngineTestDatabase>();
    m_phones = std::make_unique<EnginePhones>(*m_db);
    m_engine = std::make_unique<SmsEngine>(m_db->homePath(), AppConfig::current(), m_phones->connections);
}

void TestSmsMonitorWindow::cleanup()
{
    m_engine.reset();
    m_phones.reset();
    GatewayProxies::setSmsService(nullptr);
    m_db.reset();
}

void TestSmsMonitorWindow::createsPagesOverTheEngine()
{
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
    m_engine->outgoingList().addRow(row(QStringLiteral("while no window was open")));
    auto window = makeWindow();
    QCOMPARE(column(window->outgoingList(), 0), QStringList{QStringLiteral("while no window was open")});
}

void TestSmsMonitorWindow::listKeepsAtMost501Rows()
{
    SmsListModel model(SmsListModel::Kind::Outgoing);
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
    QTest::newRow("nothing stored: first column, descending") << QList<int>{} << 0 << false;
    QTest::newRow("same column twice reverses") << QList<int>{0} << 0 << true;
    QTest::newRow("twice more is back") << QList<int>{0, 0} << 0 << false;
    QTest::newRow("another column keeps the direction") << QList<int>{1} << 1 << false;
}

void TestSmsMonitorWindow::sortingDefaultsAndPersists()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, column);
    QFETCH(bool, ascending);
    {
        auto window = makeWindow();
        for (int c : clicks)
            Q_EMIT window->outgoingList()->horizontalHeader()->sectionClicked(c);
    }
    QCOMPARE(m_phones->settings.sortColumn(SmsServerSettings::SortList::Outgoing), column);
    QCOMPARE(m_phones->settings.sortUp(SmsServerSettings::SortList::Outgoing), ascending);

    // After a restart the list sorts the same way, case-insensitively, new rows included.
    auto window = makeWindow();
    SmsListModel& list = window->engine().outgoingList();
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
    window->engine().state().sent = 3;
    window->engine().state().failed = 1;
    window->engine().state().received = 2;
    Q_EMIT window->engine().countersChanged();
    QCOMPARE(window->outgoingGroup()->title(), QStringLiteral("发送短信 ( 成功发送 3 条 ，发送失败 1 条 )"));
    QCOMPARE(window->incomingGroup()->title(), QStringLiteral("已接收短信 (2 条)"));
}

void TestSmsMonitorWindow::eventLogGroupFollowsTheLog()
{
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

QTEST_MAIN(TestSmsMonitorWindow)
#include "tst_smsmonitorwindow.moc"
