/*
 * Tests ChangePasswordDialog against a fresh AuthFixture per test, which holds user 4 "bob" with
 * password "secret". A ScriptedDialogService is installed through a Scope for each test, so
 * message boxes are recorded and never block. The tests can then compare their texts, icons and
 * captions. Each test builds a dialog for user 4, fills the three password boxes and presses a
 * button. It then checks whether the window closed, what the boxes hold, where the focus went, and
 * whether the stored hash still verifies against "secret".
 */
#include "AuthFixture.h"
#include "ScriptedDialogService.h"
#include "auth/PasswordHash.h"
#include "auth/ui/ChangePasswordDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestChangePasswordDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void okButton_data();
    void okButton();
    void failingUpdateKeepsTheWindowOpen();
    void cancelChangesNothing();

private:
    std::unique_ptr<AuthFixture> m_fixture;
    // Lives as long as the test object and is cleared in init. It only receives message boxes
    // while m_scope exists.
    ScriptedDialogService m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestChangePasswordDialog::init()
{
    // A new fixture for each test, so a password changed by one data row cannot affect the next.
    m_fixture = std::make_unique<AuthFixture>();
    m_fixture->addUser(4, QStringLiteral("bob"), QStringLiteral("secret"));
    // Clears the texts and answers left by the previous test before the scope installs the service
    // again.
    m_dialogs.clear();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
}

void TestChangePasswordDialog::cleanup()
{
    // Torn down in the reverse of the order used in init.
    m_scope.reset();
    m_fixture.reset();
}

void TestChangePasswordDialog::layout()
{
    ChangePasswordDialog window(m_fixture->db(), m_fixture->conf(), 4);
    QCOMPARE(window.windowTitle(), QStringLiteral("更改登录密码"));
    QStringList labels;
    // The comparison below is order-sensitive, so the dialog must create its labels in this order.
    for (const QLabel* label : window.findChildren<QLabel*>())
        labels << label->text();
    QCOMPARE(labels, (QStringList{QStringLiteral("旧密码："), QStringLiteral("新密码："),
                                  QStringLiteral("确认新密码：")}));
    // Each of the three password boxes must be masked and limited to 30 characters.
    for (QLineEdit* box : {window.edOldPassword(), window.edNewPassword(), window.edConfirmPassword()}) {
        QCOMPARE(box->maxLength(), 30);
        QCOMPARE(box->echoMode(), QLineEdit::Password);
    }
    QCOMPARE(window.btnOk()->text(), QStringLiteral("确定"));
    QCOMPARE(window.btnCancel()->text(), QStringLiteral("取消"));
}

void TestChangePasswordDialog::okButton_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<DialogService::Icon>("icon");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("newBoxAfter");
    QTest::addColumn<QString>("focused"); // object name of the box with the focus afterwards

    using Icon = DialogService::Icon;
    // Right old password and matching new ones: an information box, the dialog is accepted, and
    // the focus is not checked.
    QTest::newRow("changed") << QStringLiteral("secret") << QStringLiteral("n3w") << QStringLiteral("n3w")
                             << QStringLiteral("密码修改成功！") << Icon::Information << true
                             << QStringLiteral("n3w") << QString();
    // Wrong old password: the new boxes keep their text and the focus returns to the old-password
    // box.
    QTest::newRow("wrong old password")
            << QStringLiteral("secre") << QStringLiteral("n3w") << QStringLiteral("n3w")
            << QStringLiteral("旧密码不正确！") << Icon::Critical << false << QStringLiteral("n3w")
            << QStringLiteral("old");
    // Mismatch: the new and confirmation boxes are emptied and the focus goes to the new-password
    // box.
    QTest::newRow("mismatch") << QStringLiteral("secret") << QStringLiteral("n3w") << QStringLiteral("n3x")
                              << QStringLiteral("新密码与确认新密码不匹配，请重新输入！") << Icon::Critical
                              << false << QString() << QStringLiteral("new");
}

void TestChangePasswordDialog::okButton()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(DialogService::Icon, icon);
    QFETCH(bool, closed);
    QFETCH(QString, newBoxAfter);
    QFETCH(QString, focused);

    ChangePasswordDialog window(m_fixture->db(), m_fixture->conf(), 4);
    // The focus check compares object names, so the two boxes that can receive focus get the names
    // used in the data column.
    window.edOldPassword()->setObjectName(QStringLiteral("old"));
    window.edNewPassword()->setObjectName(QStringLiteral("new"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.edOldPassword()->setText(oldPassword);
    window.edNewPassword()->setText(newPassword);
    window.edConfirmPassword()->setText(confirmation);
    // Focus starts on the confirmation box, so any later focus on the old or new box must come
    // from the dialog itself.
    window.edConfirmPassword()->setFocus();
    QTest::mouseClick(window.btnOk(), Qt::LeftButton);

    // Exactly one message per click, whatever the outcome.
    QCOMPARE(m_dialogs.texts(), QStringList{message});
    QCOMPARE(m_dialogs.shown().constFirst().icon, icon);
    QCOMPARE(m_dialogs.shown().constFirst().caption, QStringLiteral("系统提示："));
    QCOMPARE(window.isVisible(), !closed);
    QCOMPARE(window.result(), closed ? QDialog::Accepted : QDialog::Rejected);
    QCOMPARE(window.edNewPassword()->text(), newBoxAfter);
    // The confirmation box is emptied exactly when the new-password box is.
    QCOMPARE(window.edConfirmPassword()->text().isEmpty(), newBoxAfter.isEmpty());
    if (!focused.isEmpty())
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     focused);
    // "secret" still verifies only when the dialog stayed open; a successful change replaces the
    // hash.
    QCOMPARE(PasswordHash::verify(m_fixture->passwd(4), QStringLiteral("secret")), !closed);
}

void TestChangePasswordDialog::failingUpdateKeepsTheWindowOpen()
{
    // Makes the password update fail, so the only error left to observe is the failed write
    // itself.
    m_fixture->refuseWrites();
    ChangePasswordDialog window(m_fixture->db(), m_fixture->conf(), 4);
    window.show();
    window.edOldPassword()->setText(QStringLiteral("secret"));
    window.edNewPassword()->setText(QStringLiteral("n3w"));
    window.edConfirmPassword()->setText(QStringLiteral("n3w"));
    QTest::mouseClick(window.btnOk(), Qt::LeftButton);

    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("密码修改失败！")});
    QCOMPARE(m_dialogs.shown().constFirst().icon, DialogService::Icon::Critical);
    QVERIFY(window.isVisible());
    // The refused write leaves the old hash in place.
    QVERIFY(PasswordHash::verify(m_fixture->passwd(4), QStringLiteral("secret")));
}

void TestChangePasswordDialog::cancelChangesNothing()
{
    ChangePasswordDialog window(m_fixture->db(), m_fixture->conf(), 4);
    window.show();
    window.edOldPassword()->setText(QStringLiteral("secret"));
    window.edNewPassword()->setText(QStringLiteral("n3w"));
    window.edConfirmPassword()->setText(QStringLiteral("n3w"));
    // Cancel shows no message and leaves the stored password unchanged, even though the boxes hold
    // a valid change.
    QTest::mouseClick(window.btnCancel(), Qt::LeftButton);

    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), QDialog::Rejected);
    QVERIFY(m_dialogs.texts().isEmpty());
    QVERIFY(PasswordHash::verify(m_fixture->passwd(4), QStringLiteral("secret")));
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestChangePasswordDialog)
#include "tst_changepassworddialog.moc"
