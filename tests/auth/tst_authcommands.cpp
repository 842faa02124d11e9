/*
 * Checks the auth commands: the free function cancelAutoLogin, answered through a scripted reply
 * to its question, and the three main-window commands that installAuthCommands sets up.
 * ScriptedDialogService stands in for message boxes: init clears it and opens a Scope, cleanup
 * closes the Scope, and texts records each message shown while the Scope is open. answerModals
 * passes modal windows to the given handlers, which fill in or close the password and user
 * windows.
 */
#include "AuthFixture.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "auth/PasswordHash.h"
#include "auth/ui/AuthCommands.h"
#include "auth/ui/ChangePasswordDialog.h"
#include "auth/ui/UserManagerDialog.h"
#include "core/AppConfig.h"
#include "core/LoginSession.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The conf.ini section holding AutoLogin, LoginUser, pw and pwflag.
const QString other = QStringLiteral("other");

} // namespace

class TestAuthCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cancelAutoLogin_data();
    void cancelAutoLogin();
    void mainWindowCommands();

private:
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestAuthCommands::init()
{
    m_dialogs.clear();
    // The service is cleared before the Scope opens, so answers and texts from the previous test
    // do not leak into this one.
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
}

void TestAuthCommands::cleanup()
{
    // Closing the Scope ends the scripted dialogs before the next test.
    m_scope.reset();
}

void TestAuthCommands::cancelAutoLogin_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("autoLoginAfter");

    const QString question = QStringLiteral("确定要取消自动登录吗？");
    // Yes brings a second, confirming message and sets AutoLogin to 0; No shows only the question
    // and leaves AutoLogin at 1.
    QTest::newRow("yes") << QMessageBox::Yes << QStringList{question, QStringLiteral("已取消自动登录!")}
                         << QStringLiteral("0");
    QTest::newRow("no") << QMessageBox::No << QStringList{question} << QStringLiteral("1");
}

void TestAuthCommands::cancelAutoLogin()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, shown);
    QFETCH(QString, autoLoginAfter);

    AuthFixture fixture;
    IniFile& conf = fixture.conf();
    conf.writeString(other, QStringLiteral("AutoLogin"), QStringLiteral("1"));
    conf.writeString(other, QStringLiteral("LoginUser"), QStringLiteral("bob"));
    conf.writeString(other, QStringLiteral("pw"), QStringLiteral("ABCDEF"));
    m_dialogs.pushAnswer(answer);

    ::cancelAutoLogin(nullptr, fixture.db(), conf);

    QCOMPARE(m_dialogs.texts(), shown);
    IniFile reread(conf.path());
    QCOMPARE(reread.readString(other, QStringLiteral("AutoLogin")), autoLoginAfter);
    // LoginUser survives either answer; only the switch and the token change.
    QCOMPARE(reread.readString(other, QStringLiteral("LoginUser")), QStringLiteral("bob"));
    // The remembered token goes with the cancel.
    const QString pw = reread.readString(other, QStringLiteral("pw"));
    if (autoLoginAfter == QLatin1String("0"))
        QCOMPARE(unscrambleText(pw, ScrambleKeys::login()), QString());
    else
        QCOMPARE(pw, QStringLiteral("ABCDEF"));
}

void TestAuthCommands::mainWindowCommands()
{
    // The program as started on a new home: the delivered database, the administrator
    // logged in with the empty password.
    TestHome home;
    MainWindowFixture s;
    QVERIFY(s.dmOpened);
    AppDataModule& dm = s.dm;
    MainWindow& form = *s.form;
    // The session and pwflag 1 are set by hand to match the administrator logged in with the empty
    // password.
    LoginSession::current() = LoginSession{QStringLiteral("admin"), 0};
    AppConfig::current().setPwflag(1);
    installAuthCommands(form);

    // "修改登陆密码(&P)": the administrator chooses a first password.
    bool passwordWindowSeen = false;
    answerModals(this, {[&](QWidget* modal) {
                     auto* window = qobject_cast<ChangePasswordDialog*>(modal);
                     passwordWindowSeen = window != nullptr;
                     // Any other modal window is closed so the test cannot stall on it, and
                     // passwordWindowSeen then stays false.
                     if (!window) {
                         modal->close();
                         return;
                     }
                     window->edNewPassword()->setText(QStringLiteral("adm1n"));
                     window->edConfirmPassword()->setText(QStringLiteral("adm1n"));
                     window->btnOk()->click();
                 }});
    // The trigger returns only after the modal window has been handled, so the checks below see
    // the finished change.
    form.command(MainCommand::ChangeLoginPassword)->trigger();
    QVERIFY(passwordWindowSeen);
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("密码修改成功！")});
    QSqlQuery query(dm.connData());
    QVERIFY(query.exec(QStringLiteral("select passwd from users where user_id = 0")) && query.next());
    QVERIFY(PasswordHash::verify(query.value(0).toString(), QStringLiteral("adm1n")));
    // A successful change clears pwflag in conf.ini, read back from disk, and in AppConfig's
    // current values.
    QCOMPARE(IniFile(dm.conf().path()).readString(other, QStringLiteral("pwflag")), QStringLiteral("0"));
    QCOMPARE(AppConfig::current().pwflag(), 0);

    // "用户管理(&U)": the accounts of the database.
    int accountsShown = -1;
    answerModals(this, {[&](QWidget* modal) {
                     if (auto* window = qobject_cast<UserManagerDialog*>(modal))
                         accountsShown = window->model()->rowCount();
                     modal->close();
                 }});
    form.command(MainCommand::UserManagement)->trigger();
    // The delivered database holds only the administrator row.
    QCOMPARE(accountsShown, 1);

    // "取消自动登录(&C)".
    dm.conf().writeString(other, QStringLiteral("AutoLogin"), QStringLiteral("1"));
    // Clearing drops the earlier texts, so lastText is the cancel's own confirmation.
    m_dialogs.clear();
    m_dialogs.pushAnswer(QMessageBox::Yes);
    form.command(MainCommand::CancelAutoLogin)->trigger();
    QCOMPARE(m_dialogs.lastText(), QStringLiteral("已取消自动登录!"));
    QCOMPARE(IniFile(dm.conf().path()).readString(other, QStringLiteral("AutoLogin")), QStringLiteral("0"));
}

QTEST_MAIN(TestAuthCommands)
#include "tst_authcommands.moc"
