/*
 * Exercises the gateway settings, balance and password dialogs against a gateway simulator running
 * on its own thread. init gives each test a fresh fixture database, two simulator accounts
 * (sms/demo and tele/tdemo, both with password "old", balances 1575 and 1050 hundredths) and a new
 * scripted dialog scope. cleanup undoes these in reverse order. Each test drives a dialog by
 * clicks and edits, then checks four things: the dialog's accessors, the messages recorded by the
 * dialog service, the SysParams table and GatewaySettings, and what the simulator received.
 */
#include "GatewayFixture.h"
#include "ScriptedDialogService.h"
#include "SimulatorThread.h"
#include "db/SysParams.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/PasswordDigest.h"
#include "net/ui/GatewayBalanceDialog.h"
#include "net/ui/GatewayPasswordDialog.h"
#include "net/ui/GatewaySettingsDialog.h"
#include "util/ui/PropertyGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNetWindows : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test; its per-test state is cleared in init
    // with reset().
    SimulatorThread m_sim;
    GatewayFixture m_fixture;
    QSqlDatabase m_db;
    ScriptedDialogService m_dialogs;
    // Held by pointer so that a new scope can be made in init and dropped in cleanup, giving each
    // test its own message routing.
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;

    // Sets a property grid row found by its name. indexOf turns the name into the row index that
    // setValue expects.
    void setRow(PropertyGrid* grid, const QString& name, const QString& value)
    {
        grid->setValue(grid->indexOf(name), value);
    }

private Q_SLOTS:
    // A zero from start() counts as failure, and every test in the class needs the simulator.
    void initTestCase() { QVERIFY(m_sim.start() != 0); }
    void init()
    {
        // setUp returns an empty string on success and otherwise the problem text, which is then
        // shown in the failure.
        const QString problem = m_fixture.setUp(u"windows"_s, m_sim.baseUrl());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_db = m_fixture.db();
        m_sim.simulator().reset();
        // Balances are in hundredths. 1575 and 1050 are the amounts the balance test expects to
        // see as 15.75 and 10.5.
        m_sim.simulator().addAccount(u"sms"_s, u"demo"_s, u"old"_s, 1575);
        m_sim.simulator().addAccount(u"tele"_s, u"tdemo"_s, u"old"_s, 1050);
        // Messages recorded by the previous test are cleared before the new scope starts routing
        // dialogs here.
        m_dialogs.clear();
        m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
    }
    void cleanup()
    {
        // The scope goes first, then this class's copy of the database handle. That way no handle
        // is held here while the fixture tears down.
        m_scope.reset();
        m_db = {};
        m_fixture.tearDown();
    }

    void settingsWindowShowsAndSaves();
    void settingsWindowKeepsOpenOnFailedCheck();
    void settingsWindowCancelChangesNothing();
    void balanceWindowShowsBalanceWithoutBlocking_data();
    void balanceWindowShowsBalanceWithoutBlocking();
    void balanceWindowReportsErrors();
    void passwordWindowChecks();
    void passwordWindowChangesAndStaysOpen();
    void passwordWindowWithoutInterface();
};

void TestNetWindows::settingsWindowShowsAndSaves()
{
    // The suffix is kept in GatewaySettings with its brackets. The grid is expected to show it
    // without them (ABC), and saving XYZ must store [XYZ] again.
    GatewaySettings::update([](GatewaySettings& s) { s.smsSuffix = u"[ABC]"_s; });
    // Gateway 2 is the tele account. The grid must show its user tdemo and the digest of the
    // password, never the plain text, in a password-kind editor.
    GatewaySettingsDialog window(2, m_db);
    window.show();
    PropertyGrid* grid = window.grid();
    QCOMPARE(window.windowTitle(), u"短信网关设置"_s);
    QCOMPARE(grid->value(u"edUserName"_s).toString(), u"tdemo"_s);
    QCOMPARE(grid->value(u"edPasswd"_s).toString(), PasswordDigest::of(u"old"_s));
    QCOMPARE(grid->value(u"edSmsEnd"_s).toString(), u"ABC"_s);
    // The server address row shows the address held in the current GatewaySettings for gateway 2.
    QCOMPARE(grid->value(u"edGatewayIp"_s).toString(), GatewaySettings::current().gateway2.address);
    QCOMPARE(grid->editorKind(grid->indexOf(u"edPasswd"_s)), PropertyEditorKind::Password);
    QCOMPARE(grid->caption(grid->indexOf(u"edGatewayIp"_s)), u"服务器地址(勿随意更改)"_s);

    setRow(grid, u"edPasswd"_s, u"newpass"_s);
    setRow(grid, u"edSmsEnd"_s, u"XYZ"_s);
    // OK must report success through the dialog service, accept the dialog, and write the new
    // password digest and suffix to both SysParams and the current GatewaySettings.
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs.lastText(), u"保存成功"_s);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(SysParams::value(m_db, SysParams::TeleServicePassword), PasswordDigest::of(u"newpass"_s));
    QCOMPARE(SysParams::value(m_db, SysParams::SmsSuffix), u"[XYZ]"_s);
    QCOMPARE(GatewaySettings::current().gateway2.passwordDigest, PasswordDigest::of(u"newpass"_s));
}

void TestNetWindows::settingsWindowKeepsOpenOnFailedCheck()
{
    GatewaySettingsDialog window(1, m_db);
    window.show();
    // An empty server address fails the check. The refusal message is shown, the window stays
    // visible and nothing is saved, so SmsServiceUser is still empty in SysParams.
    setRow(window.grid(), u"edGatewayIp"_s, QString());
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs.lastText(), u"服务器地址不能为空"_s);
    QVERIFY(window.isVisible());
    QCOMPARE(SysParams::value(m_db, SysParams::SmsServiceUser), QString());
}

void TestNetWindows::settingsWindowCancelChangesNothing()
{
    GatewaySettingsDialog window(1, m_db);
    window.show();
    setRow(window.grid(), u"edUserName"_s, u"other"_s);
    // Cancel rejects without any message. The edited user name reaches neither GatewaySettings,
    // where gateway1 keeps its fixture user demo, nor SysParams.
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(m_dialogs.shown().isEmpty());
    QCOMPARE(GatewaySettings::current().gateway1.userName, u"demo"_s);
    QCOMPARE(SysParams::value(m_db, SysParams::SmsServiceUser), QString());
}

void TestNetWindows::balanceWindowShowsBalanceWithoutBlocking_data()
{
    QTest::addColumn<int>("gateway");
    QTest::addColumn<QString>("shown");
    QTest::newRow("gateway 1") << 1 << u"15.75"_s;
    QTest::newRow("gateway 2") << 2 << u"10.5"_s;
}

void TestNetWindows::balanceWindowShowsBalanceWithoutBlocking()
{
    QFETCH(int, gateway);
    QFETCH(QString, shown);
    // A 300 ms reply delay keeps the query pending long enough to see the waiting state. It is set
    // back to 0 once the answer is in.
    m_sim.simulator().setDelay(QString(), 300);
    GatewayBalanceDialog window(gateway);
    window.show();
    QSignalSpy finished(&window, &GatewayBalanceDialog::queryFinished);
    // The click is expected to return before the reply arrives: busy() is true and the query
    // button is disabled until queryFinished.
    QTest::mouseClick(window.queryButton(), Qt::LeftButton);
    // The click returns at once; the window shows that it waits.
    QVERIFY(window.busy());
    QVERIFY(!window.queryButton()->isEnabled());
    // Waits up to ten seconds for queryFinished while the event loop runs, which is when the reply
    // is handled.
    QVERIFY(finished.wait(10000));
    m_sim.simulator().setDelay(QString(), 0);
    // The label uses the same formatting as Money::yuanText: 1575 becomes 15.75 and 1050 becomes
    // 10.5. The button is enabled again and no message box was shown.
    QCOMPARE(window.lbBalance()->text(), shown);
    QVERIFY(window.queryButton()->isEnabled());
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestNetWindows::balanceWindowReportsErrors()
{
    // A SOAP fault carrying a text is injected into GetBalance. The dialog must show a critical
    // message containing that text and leave the balance label empty.
    m_sim.simulator().injectFault(u"GetBalance"_s, GatewaySimulator::Fault::SoapFault, 1, u"帐户维护中"_s);
    GatewayBalanceDialog window(1);
    window.show();
    QSignalSpy finished(&window, &GatewayBalanceDialog::queryFinished);
    QTest::mouseClick(window.queryButton(), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QVERIFY(m_dialogs.lastText().contains(u"帐户维护中"_s));
    QCOMPARE(m_dialogs.shown().constLast().icon, DialogService::Icon::Critical);
    QCOMPARE(window.lbBalance()->text(), QString());
}

void TestNetWindows::passwordWindowChecks()
{
    GatewayPasswordDialog window(1, m_db);
    window.show();
    // The new password is limited to 30 characters and the old one is masked.
    QCOMPARE(window.edtNewPwd()->maxLength(), 30);
    QCOMPARE(window.edtOldPwd()->echoMode(), QLineEdit::Password);

    // Each refusal puts the cursor back into the new-password edit.
    window.edtNewPwd()->setText(u"  "_s);
    // Focus is moved to the old password field first, so the check that focus returns to the new
    // password edit proves that the refusal moved it.
    window.edtOldPwd()->setFocus();
    QTest::mouseClick(window.btnModify(), Qt::LeftButton);
    // A new password made only of blanks counts as empty. The refusal uses the caption and
    // critical icon checked below.
    QCOMPARE(m_dialogs.lastText(), u"密码不能为空!"_s);
    QCOMPARE(m_dialogs.shown().constLast().caption, u"系统提示："_s);
    QCOMPARE(m_dialogs.shown().constLast().icon, DialogService::Icon::Critical);
    QCOMPARE(window.focusWidget(), window.edtNewPwd());

    window.edtNewPwd()->setText(u"abc123"_s);
    // A confirmation that differs from the new password is refused, and both new password fields
    // are cleared.
    window.edtNewAffirmPwd()->setText(u"abc124"_s);
    window.edtOldPwd()->setFocus();
    QTest::mouseClick(window.btnModify(), Qt::LeftButton);
    QCOMPARE(m_dialogs.lastText(), u"新密码与确认新密码不匹配，请重新输入！"_s);
    QCOMPARE(m_dialogs.shown().constLast().icon, DialogService::Icon::Critical);
    QCOMPARE(window.edtNewPwd()->text(), QString());
    QCOMPARE(window.edtNewAffirmPwd()->text(), QString());
    QCOMPARE(window.focusWidget(), window.edtNewPwd());
    // No request reached the simulator: both refusals happen before any SOAP call is made.
    QVERIFY(m_sim.simulator().requests().isEmpty());
}

void TestNetWindows::passwordWindowChangesAndStaysOpen()
{
    GatewayPasswordDialog window(2, m_db);
    window.show();
    QSignalSpy finished(&window, &GatewayPasswordDialog::changeFinished);
    window.edtOldPwd()->setText(u"old"_s);
    // The trailing blank in the new password is not held against the confirmation. The digest
    // stored afterwards is that of "newpass", matching the trimming that PasswordDigest applies.
    window.edtNewPwd()->setText(u"newpass "_s);
    window.edtNewAffirmPwd()->setText(u"newpass"_s);
    QTest::mouseClick(window.btnModify(), Qt::LeftButton);
    // Right after the click the dialog is busy, so the change runs without blocking the click.
    QVERIFY(window.busy());
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_dialogs.lastText(), u"密码修改成功!"_s);
    // The window stays open after success, and the new digest is stored both in SysParams and in
    // the simulator's tele account.
    QVERIFY(window.isVisible());
    QCOMPARE(SysParams::value(m_db, SysParams::TeleServicePassword), PasswordDigest::of(u"newpass"_s));
    QCOMPARE(m_sim.simulator().passwordDigest(u"tele"_s, u"tdemo"_s), PasswordDigest::of(u"newpass"_s));

    // The same old password again is refused now.
    QTest::mouseClick(window.btnModify(), Qt::LeftButton);
    // The old password field still holds "old", which no longer matches after the change, so the
    // second attempt is expected to fail.
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_dialogs.lastText(), u"旧密码输入有错误，修改失败！"_s);
}

void TestNetWindows::passwordWindowWithoutInterface()
{
    // With no SMS service proxy set, the click must produce exactly one message mentioning the
    // gateway. The dialog must never go busy and no request may be sent.
    GatewayProxies::setSmsService(nullptr);
    GatewayPasswordDialog window(1, m_db);
    window.show();
    window.edtOldPwd()->setText(u"old"_s);
    window.edtNewPwd()->setText(u"new"_s);
    window.edtNewAffirmPwd()->setText(u"new"_s);
    QTest::mouseClick(window.btnModify(), Qt::LeftButton);
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY(m_dialogs.lastText().contains(u"网关尚未连接"_s));
    QVERIFY(!window.busy());
    QVERIFY(m_sim.simulator().requests().isEmpty());
}

QTEST_MAIN(TestNetWindows)
#include "tst_netwindows.moc"
