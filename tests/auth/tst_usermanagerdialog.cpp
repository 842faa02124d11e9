/*
 * Drives UserManagerDialog as a user would, clicking its buttons and typing into its grid, over an
 * AuthFixture database that holds the administrator and bob. Message boxes are collected by
 * ScriptedDialogService, so a test can queue answers with pushAnswer and later read back the
 * texts, captions and icons shown. The tests cover the labels and visible columns, how the grid
 * hides passwords, adding and saving an account, and the delete confirmation. They also cover
 * cancelling, saving when the current row changes or the window closes, and a failed save that
 * keeps the window open.
 */
#include "AuthFixture.h"
#include "ScriptedDialogService.h"
#include "auth/PasswordHash.h"
#include "auth/ui/UserManagerDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <memory>

class TestUserManagerDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void newAccountTypedInTheGrid_data();
    void newAccountTypedInTheGrid();
    void deleteButton_data();
    void deleteButton();
    void deleteOnAnEmptyListAsksNothing();
    void cancelButtonDropsTheNewRow();
    void movingToAnotherRowSaves();
    void closingSavesTheCellBeingTyped();
    void failedSaveIsShown();

private:
    // The editor of the grid's current cell, once it is open.
    QLineEdit* openEditor(const UserManagerDialog& window) const;

    std::unique_ptr<AuthFixture> m_fixture;
    ScriptedDialogService m_dialogs;
    // Created in init after m_dialogs is cleared, and dropped in cleanup before the fixture, in
    // reverse order of creation.
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestUserManagerDialog::init()
{
    m_fixture = std::make_unique<AuthFixture>();
    m_fixture->addUser(4, QStringLiteral("bob"), QStringLiteral("secret"));
    m_dialogs.clear();
    // Made anew for each test; the boxes the tests read back from m_dialogs are the ones shown
    // while this scope lives.
    m_scope = std::make_unique<ScriptedDialogService::Scope>(m_dialogs);
}

void TestUserManagerDialog::cleanup()
{
    m_scope.reset();
    m_fixture.reset();
}

QLineEdit* TestUserManagerDialog::openEditor(const UserManagerDialog& window) const
{
    // indexWidget gives the editor open on the current cell. The result is null when no editor is
    // open or the editor is not a line edit, and callers check it with QVERIFY.
    return qobject_cast<QLineEdit*>(window.grid()->indexWidget(window.grid()->currentIndex()));
}

void TestUserManagerDialog::layout()
{
    UserManagerDialog window(m_fixture->db());
    QCOMPARE(window.windowTitle(), QStringLiteral("系统用户管理"));
    QCOMPARE(window.btnNew()->text(), QStringLiteral("新增(&N)"));
    QCOMPARE(window.btnSave()->text(), QStringLiteral("保存(&S)"));
    QCOMPARE(window.btnDelete()->text(), QStringLiteral("删除(&D)"));
    QCOMPARE(window.btnCancel()->text(), QStringLiteral("取消(&C)"));

    QTableView* grid = window.grid();
    QStringList visible;
    // Only the columns the grid shows are counted; the model may hold hidden ones.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            visible << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(visible,
             (QStringList{QStringLiteral("用户名"), QStringLiteral("登陆密码"), QStringLiteral("描述")}));
    // Row 1 is bob, whose password cell shows the model's mask instead of any stored value.
    QCOMPARE(grid->model()->index(1, UserManagerModel::PasswordColumn).data().toString(),
             UserManagerModel::passwordMask());

    window.show();
    const QModelIndex password = grid->model()->index(1, UserManagerModel::PasswordColumn);
    grid->setCurrentIndex(password);
    // Opening the password cell must give a masked editor that starts empty, so the stored hash is
    // never copied into it.
    grid->edit(password);
    QLineEdit* editor = openEditor(window);
    QVERIFY(editor);
    QCOMPARE(editor->echoMode(), QLineEdit::Password);
    QCOMPARE(editor->text(), QString());
}

void TestUserManagerDialog::newAccountTypedInTheGrid_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("new name") << QStringLiteral("carol") << QStringLiteral("carol") << QStringList{};
    QTest::newRow("second admin") << QStringLiteral(" admin ") << QStringLiteral("待修改用户名")
                                  << QStringList{UserManagerModel::renamedNote()};
}

void TestUserManagerDialog::newAccountTypedInTheGrid()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);

    UserManagerDialog window(m_fixture->db());
    window.show();
    // Key clicks reach the editor only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.btnNew(), Qt::LeftButton);
    // New adds a row after admin and bob, makes it current and opens an editor on it.
    QCOMPARE(window.grid()->currentIndex().row(), 2);
    QLineEdit* editor = openEditor(window);
    QVERIFY(editor);
    QTest::keyClicks(editor, typed);
    QTest::mouseClick(window.btnSave(), Qt::LeftButton);

    // The account gets id 5, one more than bob's 4. Typing ' admin ' stores the replacement name
    // and shows the renamed note under the expected caption.
    QCOMPARE(m_fixture->userName(5), stored);
    QCOMPARE(m_dialogs.texts(), shown);
    for (const ScriptedDialogService::Shown& box : m_dialogs.shown())
        QCOMPARE(box.caption, QStringLiteral("信息"));
    QCOMPARE(window.model()->pendingRow(), -1);
}

void TestUserManagerDialog::deleteButton_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("accountsLeft");

    const QString question = QStringLiteral("确定要删除用户吗？");
    // Deleting the administrator still asks first and then refuses, so both texts appear and both
    // accounts stay.
    QTest::newRow("administrator") << 0 << QMessageBox::Yes
                                   << QStringList{question, QStringLiteral("对不起，不能删除管理员用户!")}
                                   << 2;
    QTest::newRow("user") << 1 << QMessageBox::Yes << QStringList{question} << 1;
    QTest::newRow("user, answered no") << 1 << QMessageBox::No << QStringList{question} << 2;
}

void TestUserManagerDialog::deleteButton()
{
    QFETCH(int, row);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, shown);
    QFETCH(int, accountsLeft);

    UserManagerDialog window(m_fixture->db());
    window.show();
    window.grid()->setCurrentIndex(window.model()->index(row, UserManagerModel::NameColumn));
    // The answer is queued before the click because the confirmation is asked during it.
    m_dialogs.pushAnswer(answer);
    QTest::mouseClick(window.btnDelete(), Qt::LeftButton);

    QCOMPARE(m_dialogs.texts(), shown);
    QCOMPARE(m_fixture->userCount(), accountsLeft);
    QCOMPARE(window.model()->rowCount(), accountsLeft);
    // The administrator must remain whatever the row and answer were.
    QCOMPARE(m_fixture->userName(0), QStringLiteral("admin"));
}

void TestUserManagerDialog::deleteOnAnEmptyListAsksNothing()
{
    // With no accounts there is no row to delete, and Delete must not even ask.
    m_fixture->exec(QStringLiteral("delete from users"));
    UserManagerDialog window(m_fixture->db());
    window.show();
    QTest::mouseClick(window.btnDelete(), Qt::LeftButton);
    QVERIFY(m_dialogs.texts().isEmpty());
}

void TestUserManagerDialog::cancelButtonDropsTheNewRow()
{
    UserManagerDialog window(m_fixture->db());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.btnNew(), Qt::LeftButton);
    QLineEdit* editor = openEditor(window);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("carol"));
    QTest::mouseClick(window.btnCancel(), Qt::LeftButton);

    // Cancel drops the typed row. The accept afterwards finds nothing pending, so the table still
    // holds two accounts.
    QCOMPARE(window.model()->rowCount(), 2);
    window.accept();
    QCOMPARE(m_fixture->userCount(), 2);
}

void TestUserManagerDialog::movingToAnotherRowSaves()
{
    UserManagerDialog window(m_fixture->db());
    window.show();
    QTest::mouseClick(window.btnNew(), Qt::LeftButton);
    QVERIFY(window.model()->setData(window.model()->index(2, UserManagerModel::PasswordColumn),
                                    QStringLiteral("pw")));
    // Moving the current index to another row posts the pending new row, which gets id 5 and a
    // hash of 'pw'.
    window.grid()->setCurrentIndex(window.model()->index(0, UserManagerModel::NameColumn));

    QCOMPARE(window.model()->pendingRow(), -1);
    QCOMPARE(m_fixture->userCount(), 3);
    QVERIFY(PasswordHash::verify(m_fixture->passwd(5), QStringLiteral("pw")));
}

void TestUserManagerDialog::closingSavesTheCellBeingTyped()
{
    UserManagerDialog window(m_fixture->db());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QModelIndex remark = window.model()->index(1, UserManagerModel::RemarkColumn);
    window.grid()->setCurrentIndex(remark);
    window.grid()->edit(remark);
    QLineEdit* editor = openEditor(window);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("sales"));
    // Rejecting while the remark editor is still open must first commit and save the typed text,
    // so closing does not lose it.
    window.reject();

    QVERIFY(!window.isVisible());
    QSqlQuery query(m_fixture->db());
    QVERIFY(query.exec(QStringLiteral("select remark from users where user_id = 4")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("sales"));
}

void TestUserManagerDialog::failedSaveIsShown()
{
    UserManagerDialog window(m_fixture->db());
    window.show();
    QTest::mouseClick(window.btnNew(), Qt::LeftButton);
    QVERIFY(window.model()->setData(window.model()->index(2, UserManagerModel::NameColumn),
                                    QStringLiteral("carol")));
    // Writes are refused only after the row is filled, so the failure comes from the save that
    // accept starts.
    m_fixture->refuseWrites();
    window.accept();

    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().constFirst().icon, DialogService::Icon::Critical);
    QCOMPARE(m_dialogs.shown().constFirst().caption, QStringLiteral("系统提示："));
    // The typed row is not lost: the window stays open with it.
    QVERIFY(window.isVisible());
    QCOMPARE(window.model()->pendingRow(), 2);
}

// QTEST_MAIN rather than the GUI-less variant, because the window needs a QApplication.
QTEST_MAIN(TestUserManagerDialog)
#include "tst_usermanagerdialog.moc"
