/*
 * Tests LoginDialog and runStartupLogin with real widgets. Each test resets the global
 * LoginSession and builds a fixture with bob (4, "secret") next to the admin account. It also
 * installs a ScriptedDialogService: answers pushed to it reply to questions in turn, and the texts
 * it records are compared afterwards. runStartupLogin blocks in a modal loop, so LoginWindowDriver
 * acts from inside that loop. It polls for the active LoginDialog, records its user names, then
 * presses exit or types a password and presses login. The tests check the widgets, the effect of
 * clicks and Enter keys, the lockout after three wrong passwords, and the "other" section of the
 * conf file.
 */
#include "AuthFixture.h"
#include "ScriptedDialogService.h"
#include "auth/AutoLogin.h"
#include "auth/LoginController.h"
#include "auth/ui/LoginDialog.h"
#include "auth/ui/StartupLogin.h"
#include "core/LoginSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Conf section holding the AutoLogin and LoginUser keys.
const QString other = QStringLiteral("other");

// Answers the login window of a modal run once it is up: "exit" presses 退出, any
// other text is typed as the password and 登录(&L) pressed.
class LoginWindowDriver
{
public:
    // The timer starts polling every 10 ms as soon as the driver exists, so it must be created
    // before the blocking call it is meant to answer.
    explicit LoginWindowDriver(QString action)
        : m_action(std::move(action))
    {
        // Using m_timer as the context ends the connection when the driver is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            LoginDialog* window = LoginDialog::activeInstance();
            // Ticks before the window exists or is shown just keep polling.
            if (!window || !window->isVisible())
                return;
            // Stopped before clicking, so ticks inside any nested loop opened by the click cannot
            // answer a second time.
            m_timer.stop();
            m_seen = true;
            // The names are copied before the click, because the window may be gone once the click
            // returns.
            m_userNames.clear();
            for (int i = 0; i < window->cbUserName()->count(); ++i)
                m_userNames << window->cbUserName()->itemText(i);
            if (m_action == QStringLiteral("exit")) {
                window->btnExit()->click();
            } else {
                window->edPassword()->setText(m_action);
                window->btnLogin()->click();
            }
        });
        m_timer.start(10);
    }

    // False means the startup login finished without ever showing the window.
    bool seen() const { return m_seen; }
    QStringList userNames() const { return m_userNames; }

private:
    QString m_action;
    QTimer m_timer;
    bool m_seen = false;
    QStringList m_userNames;
};

} // namespace

class TestLoginDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void creation_data();
    void creation();
    void loginButton_data();
    void loginButton();
    void thirdWrongPasswordEndsTheProgram();
    void blankName_data();
    void blankName();
    void enterKeys();
    void onlyExitClosesTheWindow();
    void startupLogin_data();
    void startupLogin();
    void unopenedDatabaseIsNamed();

private:
    // adminPasswordEmpty decides only whether the hint label is shown.
    std::unique_ptr<LoginDialog> createWindow(bool adminPasswordEmpty = true);

    std::unique_ptr<AuthFixture> m_fixture;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestLoginDialog::init()
{
    LoginSession::current() = LoginSession{};
    m_fixture = std::make_unique<AuthFixture>();
    m_fixture->addUser(4, QStringLiteral("bob"), QStringLiteral("secret"));
    m_dialogs.clear();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
}

void TestLoginDialog::cleanup()
{
    m_scope.reset();
    m_fixture.reset();
}

std::unique_ptr<LoginDialog> TestLoginDialog::createWindow(bool adminPasswordEmpty)
{
    // The empty QString means there is no database-open failure to report.
    return std::make_unique<LoginDialog>(m_fixture->db(), QString(), m_fixture->conf(),
                                         QStringLiteral("Orlinde"), adminPasswordEmpty);
}

void TestLoginDialog::creation_data()
{
    QTest::addColumn<bool>("adminPasswordEmpty");
    QTest::newRow("administrator password empty") << true;
    QTest::newRow("administrator password set") << false;
}

void TestLoginDialog::creation()
{
    QFETCH(bool, adminPasswordEmpty);

    auto window = createWindow(adminPasswordEmpty);
    // Construction registers the window as the active instance, and destruction clears it, as
    // checked at the end.
    QCOMPARE(LoginDialog::activeInstance(), window.get());
    QCOMPARE(window->windowTitle(), QStringLiteral("登录Orlinde"));
    QVERIFY(!window->cbUserName()->isEditable());
    QCOMPARE(window->cbUserName()->count(), 2);
    QCOMPARE(window->cbUserName()->currentText(), QStringLiteral("admin"));
    QCOMPARE(window->cbUserName()->itemText(1), QStringLiteral("bob"));
    QCOMPARE(window->edPassword()->echoMode(), QLineEdit::Password);
    QVERIFY(!window->cbAutoLogin()->isChecked());
    QVERIFY(window->btnLogin()->isDefault());
    // The hint text is always set; only its visibility follows adminPasswordEmpty.
    QCOMPARE(window->lbHint()->text(), QStringLiteral("提示：管理员密码为空，请及时修改"));
    QCOMPARE(window->lbHint()->isHidden(), !adminPasswordEmpty);
    // With no system menu or close button, the window can only be left through its own buttons.
    QVERIFY(!(window->windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));

    window.reset();
    QCOMPARE(LoginDialog::activeInstance(), nullptr);
}

void TestLoginDialog::loginButton_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("tickedAfter");
    QTest::addColumn<QString>("autoLoginWritten");

    const QString question = LoginController::rememberQuestion();
    const QString note = LoginController::rememberNote();
    const QString wrong = QStringLiteral("用户密码错误，请重新输入！");
    using Answers = QList<QMessageBox::StandardButton>;

    QTest::newRow("right password") << QStringLiteral("secret") << false << Answers{} << QStringList{} << true
                                    << false << QString();
    QTest::newRow("wrong password") << QStringLiteral("secrets") << false << Answers{} << QStringList{wrong}
                                    << false << false << QString();
    // Ticked and answered Yes: the question and then the note are shown, and AutoLogin becomes
    // "1".
    QTest::newRow("remember, yes") << QStringLiteral("secret") << true << Answers{QMessageBox::Yes}
                                   << QStringList{question, note} << true << true << QStringLiteral("1");
    // Answered No: the box is unticked and nothing is written.
    QTest::newRow("remember, no") << QStringLiteral("secret") << true << Answers{QMessageBox::No}
                                  << QStringList{question} << true << false << QString();
    // The question comes before the password check. A wrong password keeps the tick but writes
    // nothing.
    QTest::newRow("remember, wrong password")
            << QStringLiteral("x") << true << Answers{QMessageBox::Yes} << QStringList{question, note, wrong}
            << false << true << QString();
}

void TestLoginDialog::loginButton()
{
    QFETCH(QString, password);
    QFETCH(bool, ticked);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QStringList, shown);
    QFETCH(bool, loggedIn);
    QFETCH(bool, tickedAfter);
    QFETCH(QString, autoLoginWritten);

    // Answers are queued before the click, because the question box appears during it.
    for (QMessageBox::StandardButton answer : answers)
        m_dialogs.pushAnswer(answer);
    auto window = createWindow();
    window->show();
    // Index 1 is bob, since admin comes first.
    window->cbUserName()->setCurrentIndex(1);
    window->edPassword()->setText(password);
    window->cbAutoLogin()->setChecked(ticked);
    QTest::mouseClick(window->btnLogin(), Qt::LeftButton);

    QCOMPARE(m_dialogs.texts(), shown);
    QCOMPARE(window->isVisible(), !loggedIn);
    QCOMPARE(window->result(), loggedIn ? QDialog::Accepted : QDialog::Rejected);
    QCOMPARE(LoginSession::current().userId, loggedIn ? 4 : -1);
    QCOMPARE(window->cbAutoLogin()->isChecked(), tickedAfter);
    QCOMPARE(IniFile(m_fixture->conf().path()).readString(other, QStringLiteral("AutoLogin")),
             autoLoginWritten);
    if (!loggedIn) {
        // After a failure the password box is emptied for the next try.
        QCOMPARE(window->edPassword()->text(), QString());
        QCOMPARE(m_dialogs.shown().constLast().caption, QStringLiteral("系统提示："));
    }
}

void TestLoginDialog::thirdWrongPasswordEndsTheProgram()
{
    // Added before the window is built, so carol appears in its list.
    m_fixture->addUser(6, QStringLiteral("carol"), QStringLiteral("pw"));
    auto window = createWindow();
    window->show();
    auto attempt = [&](const QString& name, const QString& password) {
        window->cbUserName()->setCurrentText(name);
        window->edPassword()->setText(password);
        // The tick and a Yes answer are set on every attempt, so the checks that the box was
        // unticked show what the dialog itself did.
        window->cbAutoLogin()->setChecked(true);
        m_dialogs.pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(window->btnLogin(), Qt::LeftButton);
        return m_dialogs.lastText();
    };

    QCOMPARE(attempt(QStringLiteral("bob"), QStringLiteral("a")),
             QStringLiteral("用户密码错误，请重新输入！"));
    // carol is in the list but no longer in the table: her attempts do not count.
    m_fixture->exec(QStringLiteral("delete from users where user_id = 6"));
    QCOMPARE(attempt(QStringLiteral("carol"), QStringLiteral("b")),
             QStringLiteral("该用户名称不存在，请重新输入！"));
    // An unknown-user result also unticks automatic login.
    QVERIFY(!window->cbAutoLogin()->isChecked());
    QCOMPARE(attempt(QStringLiteral("carol"), QStringLiteral("b")),
             QStringLiteral("该用户名称不存在，请重新输入！"));
    // Bob's and admin's wrong passwords make two; carol's two attempts were not counted.
    QCOMPARE(attempt(QStringLiteral("admin"), QStringLiteral("c")),
             QStringLiteral("用户密码错误，请重新输入！"));
    QVERIFY(window->isVisible());

    // The trailing blank makes this the third wrong password: the lockout message, a rejected and
    // hidden window, no tick and no session.
    QCOMPARE(attempt(QStringLiteral("bob"), QStringLiteral("secret ")),
             QStringLiteral("由于用户密码输入三次错误，系统将自动退出！"));
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), QDialog::Rejected);
    QVERIFY(!window->cbAutoLogin()->isChecked());
    QVERIFY(!LoginSession::current().isLoggedIn());
}

void TestLoginDialog::blankName_data()
{
    QTest::addColumn<QString>("onlyName"); // null: no account at all
    QTest::newRow("no accounts") << QString();
    QTest::newRow("blank account name") << QStringLiteral("   ");
}

void TestLoginDialog::blankName()
{
    QFETCH(QString, onlyName);

    // Empty table; a row may then add one account with a blank name and an empty password.
    m_fixture->exec(QStringLiteral("delete from users"));
    if (!onlyName.isNull())
        m_fixture->addUser(8, onlyName, QString());
    auto window = createWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->cbAutoLogin()->setChecked(true);
    // Focus starts on the password box, so the move back to the name box must come from the
    // dialog.
    window->edPassword()->setFocus();
    QTest::mouseClick(window->btnLogin(), Qt::LeftButton);

    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("用户名称不能为空值，请输入用户名称！")});
    QCOMPARE(m_dialogs.shown().constFirst().icon, DialogService::Icon::Warning);
    QTRY_COMPARE(QApplication::focusWidget(), window->cbUserName());
    QVERIFY(window->isVisible());
    // A blank name does not count as a wrong attempt.
    QCOMPARE(window->controller().attempts(), 0);
}

void TestLoginDialog::enterKeys()
{
    auto window = createWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    window->cbUserName()->setFocus();
    // Return in the name box moves the focus on to the password box.
    QTest::keyClick(window->cbUserName(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), window->edPassword());

    QTest::keyClicks(window->edPassword(), QStringLiteral("x"));
    // Return in a non-empty password box only moves the focus to the login button. Nothing is
    // submitted and no message appears.
    QTest::keyClick(window->edPassword(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), window->btnLogin());
    QVERIFY(m_dialogs.texts().isEmpty());
    QVERIFY(window->isVisible());

    // An empty password box passes Enter on to the default button: the administrator
    // as delivered logs in.
    window->edPassword()->clear();
    window->edPassword()->setFocus();
    QTest::keyClick(window->edPassword(), Qt::Key_Return);
    QCOMPARE(window->result(), QDialog::Accepted);
    QCOMPARE(LoginSession::current().userName, QStringLiteral("admin"));
    QCOMPARE(LoginSession::current().userId, 0);
}

void TestLoginDialog::onlyExitClosesTheWindow()
{
    auto window = createWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // close() returning false means closing was refused; Escape is ignored as well.
    QVERIFY(!window->close());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(window->isVisible());

    QTest::mouseClick(window->btnExit(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), QDialog::Rejected);
    QVERIFY(!LoginSession::current().isLoggedIn());
}

void TestLoginDialog::startupLogin_data()
{
    QTest::addColumn<QString>("autoLogin");
    QTest::addColumn<QString>("rememberedUser");
    QTest::addColumn<QString>("windowAction"); // "exit" or the password to type
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("sessionName");
    QTest::addColumn<QString>("autoLoginAfter");

    // AutoLogin "1" with LoginUser bob matching the stored token logs bob in without any window,
    // and the flag stays "1".
    QTest::newRow("automatic login") << QStringLiteral("1") << QStringLiteral("bob") << QStringLiteral("exit")
                                     << false << true << QStringLiteral("bob") << QStringLiteral("1");
    // The remembered admin does not match bob's token. The window appears and the flag is reset to
    // "0". The driver types an empty password, which logs admin in.
    QTest::newRow("remembered login no longer matches")
            << QStringLiteral("1") << QStringLiteral("admin") << QString() << true << true
            << QStringLiteral("admin") << QStringLiteral("0");
    // With AutoLogin "0" the window always appears; the empty password again logs admin in.
    QTest::newRow("login window, right password")
            << QStringLiteral("0") << QStringLiteral("bob") << QString() << true << true
            << QStringLiteral("admin") << QStringLiteral("0");
    // Pressing exit makes runStartupLogin return false and leaves no session.
    QTest::newRow("login window, exit")
            << QStringLiteral("0") << QStringLiteral("bob") << QStringLiteral("exit") << true << false
            << QString() << QStringLiteral("0");
}

void TestLoginDialog::startupLogin()
{
    QFETCH(QString, autoLogin);
    QFETCH(QString, rememberedUser);
    QFETCH(QString, windowAction);
    QFETCH(bool, windowShown);
    QFETCH(bool, result);
    QFETCH(QString, sessionName);
    QFETCH(QString, autoLoginAfter);

    // pw always holds bob's token: right for bob, wrong for the administrator.
    IniFile& conf = m_fixture->conf();
    QVERIFY(AutoLogin::remember(m_fixture->db(), conf, 4, QStringLiteral("bob")));
    conf.writeString(other, QStringLiteral("AutoLogin"), autoLogin);
    conf.writeString(other, QStringLiteral("LoginUser"), rememberedUser);

    // Created before the blocking call, so its timer runs inside the modal loop.
    LoginWindowDriver driver(windowAction);
    QCOMPARE(runStartupLogin(nullptr, m_fixture->db(), QString(), conf, QStringLiteral("Orlinde"), true),
             result);
    QCOMPARE(driver.seen(), windowShown);
    if (windowShown)
        QCOMPARE(driver.userNames(), (QStringList{QStringLiteral("admin"), QStringLiteral("bob")}));
    QCOMPARE(LoginSession::current().userName, sessionName);
    QCOMPARE(IniFile(conf.path()).readString(other, QStringLiteral("AutoLogin")), autoLoginAfter);
    // No LoginDialog may outlive runStartupLogin.
    QCOMPARE(LoginDialog::activeInstance(), nullptr);
}

// With a database that could not be opened, the window says why instead of offering
// an empty list of names.
void TestLoginDialog::unopenedDatabaseIsNamed()
{
    // Closes the shared connection, as if the database file could not be opened.
    QSqlDatabase db = m_fixture->db();
    db.close();
    const QString why =
            QStringLiteral("数据库文件 /x/data/calllog2.db 无法打开：文件是只读的，程序需要写入权限");
    LoginDialog window(db, why, m_fixture->conf(), QStringLiteral("Orlinde"), true);
    // The reason is shown during construction, prefixed with the dialog's own text, and the name
    // list stays empty.
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("无法读取用户资料：") + why});
    QCOMPARE(window.cbUserName()->count(), 0);
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
