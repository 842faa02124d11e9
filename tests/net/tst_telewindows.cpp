/*
 * Drives the tele-service windows (network call, conference, fax and billing) against a gateway
 * simulator running on its own thread, with scripted dialogs and a fixed clock. Each test builds a
 * fresh window over the fixture's database, acts on it through its buttons or public calls, then
 * checks three things: the requests the simulator recorded, the dialog texts the scripted service
 * captured, and the task rows written to the database. Replies arrive asynchronously, so tests
 * wait on the windows' finished signals rather than returning straight from a click. init and
 * cleanup bracket every test so that accounts, recorded requests, dialogs and the clock never
 * carry over.
 */
#include "GatewayFixture.h"
#include "ScriptedDialogService.h"
#include "SimulatorThread.h"
#include "TaskRows.h"
#include "net/ui/BillingPanel.h"
#include "net/ui/ColumnFooter.h"
#include "net/ui/ConferenceWindow.h"
#include "net/ui/NetworkCallWindow.h"
#include "net/ui/NetworkFaxWindow.h"
#include "util/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime fixedNow(QDate(2026, 5, 1), QTime(9, 30, 0));

} // namespace

// The tele-service windows against the gateway simulator: what they send, show and
// log, that they wait without blocking, and that a window gone before its reply is
// left alone.
class TestTeleWindows : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and kept for the whole run; only its simulator state is reset
    // between tests.
    SimulatorThread m_sim;
    GatewayFixture m_fixture;
    ScriptedDialogService m_dialogs;
    // Held only between init and cleanup; cleanup releases it before the fixture is torn down.
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;

    GatewaySimulator& sim() { return m_sim.simulator(); }
    QSqlDatabase& db() { return m_fixture.db(); }
    // Counts recorded requests whose operation matches exactly; used to prove that a tick or a
    // refused send asked the gateway nothing more.
    int requestsOf(const QString& operation)
    {
        int count = 0;
        for (const GatewaySimulator::RecordedRequest& r : sim().requests())
            count += r.operation == operation ? 1 : 0;
        return count;
    }
    // Writes content to a path relative to VELMORA_HOME, creating missing directories first, and
    // returns the absolute path for a scripted file dialog to hand back.
    QString homeFile(const QString& relative, const QByteArray& content)
    {
        const QString path = QDir(qEnvironmentVariable("VELMORA_HOME")).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private Q_SLOTS:
    // start must return nonzero or every test is skipped as a failed setup.
    void initTestCase() { QVERIFY(m_sim.start() != 0); }
    void init()
    {
        // setUp reports trouble as text; an empty string means the database and gateway settings
        // are ready.
        const QString problem = m_fixture.setUp(u"telewindows"_s, m_sim.baseUrl());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        sim().reset();
        // The 1050 given here is what the billing panel later shows as a balance of 10.5.
        sim().addAccount(u"tele"_s, u"tdemo"_s, u"old"_s, 1050);
        m_dialogs.clear();
        m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
        // Fixed after the scope is in place so every window built in the test sees the same "now".
        Clock::setFixed(fixedNow);
    }
    void cleanup()
    {
        // Undone in reverse order of init so the fixture never sees a fixed clock or a dangling
        // dialog scope.
        Clock::reset();
        m_scope.reset();
        m_fixture.tearDown();
    }

    void callWindowDialsWithoutBlockingAndKeepsHistories();
    void callWindowChecksBeforeSending();
    void dialOperation();
    void windowClosedDuringCallIsLeftAlone();
    void callWindowTakesPickedNumbers();

    void conferenceFollowsParticipantsUntilHostHangsUp();
    void conferencePollFailuresAreReportedOnce();
    void conferenceListButtons();

    void faxTimedSendingEdit();
    void faxSendsWithProgress();
    void faxRefusesMissingFile();

    void billingListsChargesWithTotals();
    void billingWithoutInterfaceOrAccount();
};

void TestTeleWindows::callWindowDialsWithoutBlockingAndKeepsHistories()
{
    // The 300 ms delay keeps the reply out long enough to check the in-flight count and the
    // disabled button before it returns.
    sim().setDelay(u"CallTelephone"_s, 300);
    {
        NetworkCallWindow window(db());
        window.show();
        QCOMPARE(window.objectName(), u"TfrmDialIP"_s);
        QCOMPARE(window.windowTitle(), u"网络电话"_s);
        // The local number here is later found again by a fresh window, proving the history is
        // stored and not just held by this one.
        window.cbLocalNbr()->setEditText(u"010-5888 1234"_s);
        // The trailing space is dropped from the history entry, and all spaces are stripped in the
        // task row: "139 0013 8000 " becomes "139 0013 8000" in the list and "13900138000" in
        // totel.
        window.cbToNbr()->setEditText(u"139 0013 8000 "_s);
        QSignalSpy finished(&window, &NetworkCallWindow::callFinished);
        QTest::mouseClick(window.dialButton(), Qt::LeftButton);
        // Right after the click the call is out and the button is off, so the click returned
        // without waiting for the reply.
        QCOMPARE(window.callsInFlight(), 1);
        QVERIFY(!window.dialButton()->isEnabled());
        QVERIFY(finished.wait(10000));
        QVERIFY(window.dialButton()->isEnabled());
        QCOMPARE(m_dialogs.lastText(), u"呼叫请求已发送，正在接通电话，请稍候！"_s);
        QCOMPARE(window.cbLocalNbr()->count(), 1);
        QCOMPARE(window.cbToNbr()->itemText(0), u"139 0013 8000"_s);
        const QList<TaskRow> rows = taskRows(db());
        QCOMPARE(rows.size(), 1);
        // The row written is tied to the task id that the window's logic got back from the
        // gateway.
        QCOMPARE(rows[0].taskId, window.logic().taskId());
        QCOMPARE(rows[0].totel, u"13900138000"_s);
    }
    // The next start finds the numbers, the first local one chosen.
    NetworkCallWindow next(db());
    QCOMPARE(next.cbLocalNbr()->currentText(), u"010-5888 1234"_s);
    QCOMPARE(next.cbToNbr()->count(), 1);
}

void TestTeleWindows::callWindowChecksBeforeSending()
{
    NetworkCallWindow window(db());
    window.show();
    window.cbToNbr()->setEditText(u"139"_s);
    QTest::mouseClick(window.dialButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs.lastText(), u"请输入本机号码，固话请加区号！"_s);
    QCOMPARE(window.callsInFlight(), 0);
    QVERIFY(sim().requests().isEmpty());
}

void TestTeleWindows::dialOperation()
{
    NetworkCallWindow window(db());
    // A blank local number (a single space) counts as missing and is shown with a critical icon.
    window.dial(u" "_s, u"139"_s);
    QCOMPARE(m_dialogs.lastText(), u"呼叫失败，必须输入本机号码和对方号码！"_s);
    QCOMPARE(m_dialogs.shown().constLast().icon, DialogService::Icon::Critical);

    // The dial operation works without the window's account check and leaves the
    // histories alone.
    GatewaySettings::update([](GatewaySettings& s) { s.gateway2.address.clear(); });
    QSignalSpy finished(&window, &NetworkCallWindow::callFinished);
    window.dial(u"010-5888 1234"_s, u"13900138000"_s);
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_dialogs.lastText(), u"呼叫请求已发送，正在接通电话，请稍候！"_s);
    QCOMPARE(window.cbLocalNbr()->count(), 0);
    QCOMPARE(window.cbToNbr()->count(), 0);
    QCOMPARE(taskRows(db()).size(), 1);
}

void TestTeleWindows::windowClosedDuringCallIsLeftAlone()
{
    sim().setDelay(u"CallTelephone"_s, 300);
    // Heap-allocated so it can be destroyed while its request is still held by the simulator's
    // delay.
    auto* gone = new NetworkCallWindow(db());
    gone->dial(u"1"_s, u"2"_s);
    // Waits until the first request has actually reached the simulator before deleting the window.
    QTRY_COMPARE(requestsOf(u"CallTelephone"_s), 1);
    delete gone;

    // The simulator answers in order: once the second reply is in, the first was too.
    NetworkCallWindow window(db());
    QSignalSpy finished(&window, &NetworkCallWindow::callFinished);
    window.dial(u"3"_s, u"4"_s);
    QVERIFY(finished.wait(10000));
    const QList<TaskRow> rows = taskRows(db());
    // Only the second window's call leaves a row, so the reply to the deleted window wrote
    // nothing.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].fromtel, u"3"_s);
}

void TestTeleWindows::callWindowTakesPickedNumbers()
{
    NetworkCallWindow window(db());
    int picks = 0;
    // The picker stands in for the customer dialog; it returns two numbers and their names, in the
    // same order.
    window.setCustomerPicker([&](QWidget*) -> std::optional<PickedCustomers> {
        ++picks;
        return PickedCustomers{{u"139"_s, u"138"_s}, {u"甲"_s, u"甲"_s}};
    });
    QTest::mouseClick(window.queryButton(), Qt::LeftButton);
    QCOMPARE(picks, 1);
    // The picked numbers are listed in ascending order, "138" before "139", and the first of them
    // is selected.
    QCOMPARE(window.cbToNbr()->itemText(0), u"138"_s);
    QCOMPARE(window.cbToNbr()->itemText(1), u"139"_s);
    QCOMPARE(window.cbToNbr()->currentText(), u"138"_s);

    // An empty pick clears the current text and shows the no-number message.
    window.addPickedNumbers({});
    QCOMPARE(window.cbToNbr()->currentText(), QString());
    QCOMPARE(m_dialogs.lastText(), u"该客户无电话号码或没有选择客户！"_s);
}

void TestTeleWindows::conferenceFollowsParticipantsUntilHostHangsUp()
{
    ConferenceWindow window(db());
    window.show();
    QCOMPARE(window.objectName(), u"TfrmTelMeeting"_s);
    // Polling is off until a conference has been started.
    QVERIFY(!window.timer()->isActive());
    // The first number has spaces; the task row below shows it stripped to digits like the others.
    for (const QString& n : {u"139 0000 0001"_s, u"13900000002"_s, u"13900000003"_s}) {
        m_dialogs.pushInput(n);
        QTest::mouseClick(window.inputButton(), Qt::LeftButton);
    }
    QCOMPARE(window.lsToNbr()->model()->rowCount(), 3);
    window.cbLocalNbr()->setEditText(u"010-5888 0000"_s);

    // No to the question: nothing is asked of the gateway.
    m_dialogs.pushAnswer(QMessageBox::No);
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    QVERIFY(sim().requests().isEmpty());

    m_dialogs.pushAnswer(QMessageBox::Yes);
    QSignalSpy started(&window, &ConferenceWindow::startFinished);
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    QVERIFY(started.wait(10000));
    QCOMPARE(m_dialogs.lastText(), u"电话会议请求已发送成功，请稍候！"_s);
    QVERIFY(window.timer()->isActive());
    // After a start the timer uses the first-poll interval, and after the first answered poll it
    // switches to the next-poll interval.
    QCOMPARE(window.timer()->interval(), ConferenceSession::firstPollMs);
    QCOMPARE(window.cbLocalNbr()->count(), 1);
    QCOMPARE(taskRows(db()).size(), 1);
    // totel joins every participant with a comma after each one, including the last.
    QCOMPARE(taskRows(db())[0].totel, u"13900000001,13900000002,13900000003,"_s);

    const QString task = window.session().taskId();
    // The host's state is keyed by the local number with its hyphen and space removed.
    sim().setCallState(task, u"01058880000"_s, ConferenceSession::Online);
    sim().setCallState(task, u"13900000001"_s, ConferenceSession::Online);
    sim().setCallState(task, u"13900000002"_s, ConferenceSession::Calling);
    QSignalSpy polled(&window, &ConferenceWindow::pollFinished);
    window.poll();
    QVERIFY(window.pollInFlight());
    // A tick while a query is out asks nothing more.
    window.poll();
    QVERIFY(polled.wait(10000));
    QCOMPARE(requestsOf(u"ConfStateSearch"_s), 1);
    const auto state = [&](int row) { return window.lsToNbr()->model()->index(row, 2).data().toString(); };
    QCOMPARE(state(0), u"在线"_s);
    QCOMPARE(state(1), u"正在呼叫"_s);
    // The third participant was given no state in the simulator and shows the waiting text.
    QCOMPARE(state(2), u"等待呼叫"_s);
    QCOMPARE(window.windowTitle(), u"主持人：在线"_s);
    QVERIFY(window.timer()->isActive());
    QCOMPARE(window.timer()->interval(), ConferenceSession::nextPollMs);

    // A second start is refused while the conference runs.
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs.lastText(), u"会议正在进行中！\r如要结束会议，请挂机！"_s);

    // A hung-up host ends the conference: every row shows the disconnected text, the timer stops
    // and is reset to the first interval, and the task id falls back to "-999".
    sim().setCallState(task, u"01058880000"_s, ConferenceSession::HungUp);
    window.poll();
    QVERIFY(polled.wait(10000));
    QCOMPARE(window.windowTitle(), u"会议结束！"_s);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(state(row), u"断线"_s);
    QVERIFY(!window.timer()->isActive());
    QCOMPARE(window.timer()->interval(), ConferenceSession::firstPollMs);
    QCOMPARE(window.session().taskId(), u"-999"_s);
    // Idle again: further ticks ask nothing.
    window.poll();
    QVERIFY(!window.pollInFlight());
    QCOMPARE(requestsOf(u"ConfStateSearch"_s), 2);
}

void TestTeleWindows::conferencePollFailuresAreReportedOnce()
{
    ConferenceWindow window(db());
    m_dialogs.pushInput(u"13900000001"_s);
    QTest::mouseClick(window.inputButton(), Qt::LeftButton);
    window.cbLocalNbr()->setEditText(u"01058880000"_s);
    m_dialogs.pushAnswer(QMessageBox::Yes);
    QSignalSpy started(&window, &ConferenceWindow::startFinished);
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    QVERIFY(started.wait(10000));
    // Clearing here leaves only the dialogs that polling raises to be counted.
    m_dialogs.clear();

    // Two faults in a row are queued for the poll operation, with the fault text naming
    // maintenance.
    sim().injectFault(u"ConfStateSearch"_s, GatewaySimulator::Fault::SoapFault, 2, u"维护中"_s);
    QSignalSpy polled(&window, &ConferenceWindow::pollFinished);
    for (int tick = 0; tick < 2; ++tick) {
        window.poll();
        QVERIFY(polled.wait(10000));
        // The conference is still on: the timer goes on asking.
        QVERIFY(window.timer()->isActive());
    }
    // Both failed polls leave the timer running, but only one message is shown for the pair.
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY(m_dialogs.lastText().contains(u"维护中"_s));

    sim().setCallState(window.session().taskId(), u"01058880000"_s, ConferenceSession::Online);
    window.poll();
    QVERIFY(polled.wait(10000));
    QCOMPARE(window.windowTitle(), u"主持人：在线"_s);
    // A successful poll after the failures adds no dialog.
    QCOMPARE(m_dialogs.shown().size(), 1);
}

void TestTeleWindows::conferenceListButtons()
{
    ConferenceWindow window(db());
    window.setCustomerPicker([](QWidget*) -> std::optional<PickedCustomers> {
        return PickedCustomers{{u"010-1"_s, u"139"_s}, {u"甲"_s, u"乙"_s}};
    });
    QTest::mouseClick(window.queryButton(), Qt::LeftButton);
    QAbstractItemModel* list = window.lsToNbr()->model();
    QCOMPARE(list->rowCount(), 2);
    // "010-1" is stored without its hyphen as "0101".
    QCOMPARE(list->index(0, 0).data().toString(), u"0101"_s);
    QCOMPARE(list->index(0, 1).data().toString(), u"甲"_s);
    m_dialogs.pushInput(u"139"_s);
    QTest::mouseClick(window.inputButton(), Qt::LeftButton);
    // A number already in the list is refused on manual input.
    QCOMPARE(m_dialogs.lastText(), u"该号码已参会人员中！"_s);

    window.lsToNbr()->setCurrentIndex(list->index(1, 0));
    // Answering No to the delete question keeps the row.
    m_dialogs.pushAnswer(QMessageBox::No);
    QTest::mouseClick(window.deleteButton(), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 2);
    m_dialogs.pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(window.deleteButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs.lastText(), u"确定要删除吗？"_s);
    QCOMPARE(list->rowCount(), 1);
    QTest::mouseClick(window.clearButton(), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 0);
}

void TestTeleWindows::faxTimedSendingEdit()
{
    NetworkFaxWindow window(db());
    window.show();
    QCOMPARE(window.objectName(), u"TfrmSendFax"_s);
    // The time editor starts at the fixed clock and is disabled until timed sending is checked.
    QCOMPARE(window.edTime()->dateTime(), fixedNow);
    QVERIFY(!window.edTime()->isEnabled());
    window.timedBox()->setChecked(true);
    QVERIFY(window.edTime()->isEnabled());
    // Checking the box enables the editor and moves it to the expected time; unchecking disables
    // it again.
    QCOMPARE(window.edTime()->dateTime(), QDateTime(QDate(2026, 5, 1), QTime(10, 13, 12)));
    window.timedBox()->setChecked(false);
    QVERIFY(!window.edTime()->isEnabled());
}

void TestTeleWindows::faxSendsWithProgress()
{
    NetworkFaxWindow window(db());
    window.show();
    m_dialogs.pushFileName(homeFile(u"docs/合同.doc"_s, "doc"));
    QTest::mouseClick(window.browseButton(), Qt::LeftButton);
    QVERIFY(window.edFileName()->text().endsWith(u"合同.doc"_s));
    window.edSubject()->setText(u"合同"_s);
    // The blank middle line counts as the one discarded entry; the two numbered lines are
    // imported.
    m_dialogs.pushFileName(homeFile(u"numbers.txt"_s, "010-5888 0001\n\n0755 8888 0002\n"));
    QTest::mouseClick(window.importButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs.lastText(), u"成功导入2条电话号码\r丢弃1条数据"_s);
    window.timedBox()->setChecked(true);

    // Delaying the upload keeps the send busy long enough to see the upload label shown.
    sim().setDelay(u"UploadFile"_s, 300);
    QSignalSpy finished(&window, &NetworkFaxWindow::sendFinished);
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    QVERIFY(window.busy());
    QVERIFY(window.lbUpload()->isVisible());
    QCOMPARE(window.lbUpload()->text(), u"正在上传文件，请稍候..."_s);
    QVERIFY(finished.wait(10000));
    QVERIFY(!window.lbUpload()->isVisible());
    QCOMPARE(m_dialogs.lastText(), u"传真已成功提交！"_s);
    const QList<TaskRow> rows = taskRows(db());
    QCOMPARE(rows.size(), 1);
    // Imported numbers are stored digits only, each followed by a comma.
    QCOMPARE(rows[0].totel, u"01058880001,075588880002,"_s);
    // The subject is stored in presave1.
    QCOMPARE(rows[0].presave1.toString(), u"合同"_s);
    QVariantMap sent;
    for (const GatewaySimulator::RecordedRequest& r : sim().requests())
        if (r.operation == u"FaxSend"_s)
            sent = r.params;
    // The timed start is sent as a yyyyMMddHHmmss string matching the editor's time.
    QCOMPARE(sent.value(u"Starttime"_s).toString(), u"20260501101312"_s);

    // The gateway refuses the type: the fax is not sent.
    sim().setUploadTypes({u".txt"_s});
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_dialogs.lastText(), u"文件上传发送失败,原因：文件格式不对！"_s);
    QCOMPARE(requestsOf(u"FaxSend"_s), 1);
}

void TestTeleWindows::faxRefusesMissingFile()
{
    NetworkFaxWindow window(db());
    window.edFileName()->setText(u"/nowhere/传真.doc"_s);
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    // With no called number the number check fires first, before the file is looked at.
    QCOMPARE(m_dialogs.lastText(), u"请输入对方号码(加区号)！"_s);
    m_dialogs.pushInput(u"010-1"_s);
    QTest::mouseClick(window.inputButton(), Qt::LeftButton);
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    QVERIFY(m_dialogs.lastText().startsWith(u"传真文件不存在"_s));
    // A missing file stops the send before any request, leaving the window idle.
    QVERIFY(!window.busy());
    QVERIFY(sim().requests().isEmpty());
}

void TestTeleWindows::billingListsChargesWithTotals()
{
    // fee builds one record; seconds is the hold time and hundredths the fee in hundredths of a
    // unit.
    const auto fee = [](const QString& time, int flag, int seconds, int hundredths) {
        return QJsonObject{{u"CallerID"_s, u"010"_s},  {u"CalledID"_s, u"139"_s},
                           {u"RecTime"_s, time},       {u"HoldTime"_s, seconds},
                           {u"FeeCode"_s, hundredths}, {u"fl"_s, 10},
                           {u"Flag_ID"_s, flag},       {u"Result"_s, 0}};
    };
    // Dated the day before the fixed clock, so the today query leaves it out.
    sim().addFeeRecord(u"tdemo"_s, fee(u"2026-04-30 10:00:00"_s, 1, 0, 10));
    sim().addFeeRecord(u"tdemo"_s, fee(u"2026-05-01 08:00:00"_s, 5, 61, 125));
    sim().addFeeRecord(u"tdemo"_s, fee(u"2026-05-01 09:00:00"_s, 4, 120, 30));

    BillingPanel panel;
    panel.show();
    QString printed;
    panel.setReportPrinter([&](QWidget*, const QString& html) { printed = html; });
    QCOMPARE(panel.objectName(), u"TfrmFeedLog"_s);
    QVERIFY(!panel.printButton()->isEnabled());
    // These dates are overwritten by the today button, which resets both ends to the fixed clock's
    // date.
    panel.setDates(QDate(2026, 4, 1), QDate(2026, 4, 2));
    QSignalSpy finished(&panel, &BillingPanel::queryFinished);
    QTest::mouseClick(panel.todayButton(), Qt::LeftButton);
    QVERIFY(panel.progress()->isVisible());
    QVERIFY(finished.wait(10000));
    QVERIFY(!panel.progress()->isVisible());
    QCOMPARE(panel.bDate()->date(), fixedNow.date());
    QCOMPARE(panel.eDate()->date(), fixedNow.date());
    QAbstractItemModel* list = panel.tlBill()->model();
    QCOMPARE(list->rowCount(), 2);
    // The 09:00 record is row 0, so rows are listed newest first; its flag 4 shows as the
    // conference type.
    QCOMPARE(list->index(0, BillingLog::BusinessType).data().toString(), u"电话会议"_s);
    QCOMPARE(list->index(1, BillingLog::Fee).data().toString(), u"1.25"_s);
    // Footer totals cover only the two listed rows: 61 + 120 = 181 seconds, and 125 + 30
    // hundredths = 1.55.
    QCOMPARE(panel.footer()->text(BillingLog::HoldTime), u"181"_s);
    QCOMPARE(panel.footer()->text(BillingLog::Fee), u"1.55"_s);
    QCOMPARE(panel.lbbal()->text(), u"账户余额：10.5"_s);
    QVERIFY(panel.printButton()->isEnabled());
    QVERIFY(m_dialogs.shown().isEmpty());
    QTest::mouseClick(panel.printButton(), Qt::LeftButton);
    // The printed HTML holds the escaped report title for the queried range and the row values.
    QVERIFY(printed.contains(BillingLog::reportTitle(fixedNow.date(), fixedNow.date()).toHtmlEscaped()));
    QVERIFY(printed.contains(u"1.25"_s));
}

void TestTeleWindows::billingWithoutInterfaceOrAccount()
{
    BillingPanel panel;
    panel.show();
    // With no tele-service proxy the query fails and the balance label stays hidden.
    GatewayProxies::setTeleService(nullptr);
    QTest::mouseClick(panel.queryButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs.lastText(), u"查询失败，请检查用户名和密码是否正确！"_s);
    QVERIFY(!panel.lbbal()->isVisible());

    m_dialogs.clear();
    // A blank user name stops the query quietly, with no dialog, no busy state and no request.
    GatewaySettings::update([](GatewaySettings& s) { s.gateway2.userName = u" "_s; });
    QTest::mouseClick(panel.queryButton(), Qt::LeftButton);
    QVERIFY(m_dialogs.shown().isEmpty());
    QVERIFY(!panel.busy());
    QVERIFY(sim().requests().isEmpty());
}

QTEST_MAIN(TestTeleWindows)
#include "tst_telewindows.moc"
