/*
 * Tests UserManagerModel directly, without a view, over an AuthFixture holding the administrator
 * (row 0) and bob (id 4, row 1). init fixes Clock, so the create and update times the model writes
 * can be compared as text. It also attaches a QAbstractItemModelTester that checks the model's
 * structure and signals during every test. setData or appendUser makes one row pending. post,
 * leaveRow, cancel, another appendUser or an edit to another row then decide whether that row is
 * saved or dropped. The checks read the users table back through column() and the fixture.
 */
#include "AuthFixture.h"
#include "auth/AutoLogin.h"
#include "auth/PasswordHash.h"
#include "auth/UserAccounts.h"
#include "auth/UserManagerModel.h"
#include "util/Clock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Clock returns this value while a test runs, and fixedNowText is the text the model is expected
// to store for it.
const QDateTime fixedNow(QDate(2026, 3, 1), QTime(10, 20, 30));
const QString fixedNowText = QStringLiteral("2026-03-01 10:20:30");

QModelIndex cell(const UserManagerModel& model, int row, int column)
{
    return model.index(row, column);
}

} // namespace

class TestUserManagerModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void nextUserId_data();
    void nextUserId();
    void passwordsNeverLeaveTheModel();
    void newAccount_data();
    void newAccount();
    void editedAccount_data();
    void editedAccount();
    void typedPasswordSetsANewHash();
    void deleteUser_data();
    void deleteUser();
    void cancelRevertsAnEditAndDropsANewRow();
    void leavingARow();
    void appendingOrEditingElsewherePostsFirst();
    void failedSaveStaysPending();
    void passwordOrAccountGoneEndsTheRememberedLogin();

private:
    // The row of bob in the loaded model.
    int bobRow() const { return 1; }
    QString column(int userId, const QString& name) const;

    std::unique_ptr<AuthFixture> m_fixture;
    std::unique_ptr<UserManagerModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestUserManagerModel::init()
{
    // Set before the model is built, so every time the model writes is the fixed one.
    Clock::setFixed(fixedNow);
    m_fixture = std::make_unique<AuthFixture>();
    m_fixture->addUser(4, QStringLiteral("bob"), QStringLiteral("secret"));
    // bob gets a known create_time and remark, so later checks can tell whether they were kept or
    // reverted.
    m_fixture->exec(QStringLiteral("update users set create_time = '2025-01-01 08:00:00', remark = 'sales' "
                                   "where user_id = 4"));
    m_model = std::make_unique<UserManagerModel>(m_fixture->db());
    // The tester is attached before load, so loading already runs under its checks.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m_model->load());
}

void TestUserManagerModel::cleanup()
{
    // Torn down in reverse order, with the tester dropped before the model it watches.
    // Clock::reset removes the fixed time for other tests.
    m_tester.reset();
    m_model.reset();
    m_fixture.reset();
    Clock::reset();
}

// Reads one column of a user's row as text, or '<no row>' when the user is missing, so a
// comparison fails visibly. name is spliced into the SQL, so only column names written in these
// tests are passed.
QString TestUserManagerModel::column(int userId, const QString& name) const
{
    QSqlQuery query(m_fixture->db());
    query.prepare(QStringLiteral("select %1 from users where user_id = :id").arg(name));
    query.bindValue(QStringLiteral(":id"), userId);
    return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<no row>");
}

void TestUserManagerModel::nextUserId_data()
{
    QTest::addColumn<QList<int>>("extraIds");
    QTest::addColumn<bool>("withoutAdministrator");
    QTest::addColumn<int>("expected");

    // With only the administrator (id 0), the next id is 0 + 1 = 1.
    QTest::newRow("administrator only") << QList<int>{} << false << 1;
    // Ids 0, 9 and 2 give 9 + 1 = 10, whatever order they were added in.
    QTest::newRow("largest plus one") << QList<int>{9, 2} << false << 10;
    // With ids -3 and 0 the largest is still 0, so the result is 1.
    QTest::newRow("no positive id") << QList<int>{-3} << false << 1;
    QTest::newRow("empty table") << QList<int>{} << true << 1;
}

void TestUserManagerModel::nextUserId()
{
    QFETCH(QList<int>, extraIds);
    QFETCH(bool, withoutAdministrator);
    QFETCH(int, expected);

    // bob is removed first so only the row's own ids count. load must run again for the model to
    // see the changes.
    m_fixture->exec(QStringLiteral("delete from users where user_id <> 0"));
    if (withoutAdministrator)
        m_fixture->exec(QStringLiteral("delete from users"));
    for (int id : extraIds)
        m_fixture->addUser(id, QStringLiteral("user%1").arg(id), QString());
    QVERIFY(m_model->load());
    QCOMPARE(m_model->nextUserId(), expected);
}

void TestUserManagerModel::passwordsNeverLeaveTheModel()
{
    const QString hash = m_fixture->passwd(4);
    QCOMPARE(m_model->rowCount(), 2);
    // The administrator has no password and shows an empty cell, while bob's set password shows
    // the mask.
    QCOMPARE(cell(*m_model, 0, UserManagerModel::PasswordColumn).data().toString(), QString());
    QCOMPARE(cell(*m_model, bobRow(), UserManagerModel::PasswordColumn).data().toString(),
             UserManagerModel::passwordMask());
    // No role of any column in bob's row may hand out the stored hash.
    for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::UserRole})
        for (int c = 0; c < m_model->columnCount(); ++c)
            QVERIFY(m_model->index(bobRow(), c).data(role).toString() != hash);
    QCOMPARE(m_model->headerData(UserManagerModel::NameColumn, Qt::Horizontal).toString(),
             QStringLiteral("用户名"));
    QCOMPARE(m_model->headerData(UserManagerModel::PasswordColumn, Qt::Horizontal).toString(),
             QStringLiteral("登陆密码"));
    QCOMPARE(m_model->headerData(UserManagerModel::RemarkColumn, Qt::Horizontal).toString(),
             QStringLiteral("描述"));
}

void TestUserManagerModel::newAccount_data()
{
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<bool>("renamed");

    QTest::newRow("plain name") << QStringLiteral("carol") << QStringLiteral("carol") << false;
    QTest::newRow("name trimmed") << QStringLiteral("  carol ") << QStringLiteral("carol") << false;
    // A name that trims to 'admin' is replaced and reported. 'Admin' below is kept, so the
    // comparison is case-sensitive.
    QTest::newRow("second admin") << QStringLiteral("admin") << UserManagerModel::replacementName() << true;
    QTest::newRow("second admin with blanks")
            << QStringLiteral(" admin  ") << UserManagerModel::replacementName() << true;
    QTest::newRow("other spelling") << QStringLiteral("Admin") << QStringLiteral("Admin") << false;
}

void TestUserManagerModel::newAccount()
{
    QFETCH(QString, typedName);
    QFETCH(QString, storedName);
    QFETCH(bool, renamed);

    QSignalSpy notes(m_model.get(), &UserManagerModel::informationNote);
    // The new row goes after the two loaded rows and stays a pending insert until post.
    const int row = m_model->appendUser();
    QCOMPARE(row, 2);
    QVERIFY(m_model->isPendingInsert());
    QVERIFY(m_model->setData(cell(*m_model, row, UserManagerModel::NameColumn), typedName));
    QVERIFY(m_model->setData(cell(*m_model, row, UserManagerModel::PasswordColumn), QStringLiteral("pw 1")));
    QVERIFY(m_model->setData(cell(*m_model, row, UserManagerModel::RemarkColumn),
                             QStringLiteral("front desk")));
    QVERIFY(m_model->post());

    QCOMPARE(m_model->pendingRow(), -1);
    // The new account gets bob's 4 plus one, and the next free id is then 6.
    QCOMPARE(m_model->userId(row).toInt(), 5);
    QCOMPARE(m_model->nextUserId(), 6);
    QCOMPARE(column(5, QStringLiteral("user_name")), storedName);
    // Both time columns of a new account take the fixed clock.
    QCOMPARE(column(5, QStringLiteral("create_time")), fixedNowText);
    QCOMPARE(column(5, QStringLiteral("update_time")), fixedNowText);
    QCOMPARE(column(5, QStringLiteral("remark")), QStringLiteral("front desk"));
    QVERIFY(PasswordHash::verify(m_fixture->passwd(5), QStringLiteral("pw 1")));
    QCOMPARE(cell(*m_model, row, UserManagerModel::NameColumn).data().toString(), storedName);
    // informationNote fires once, and only when the name was replaced.
    QCOMPARE(notes.size(), renamed ? 1 : 0);
    if (renamed)
        QCOMPARE(notes.first().first().toString(), UserManagerModel::renamedNote());
}

void TestUserManagerModel::editedAccount_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<bool>("renamed");

    // The administrator's name cannot change: 'root' is dropped without any note.
    QTest::newRow("administrator keeps the name")
            << 0 << 0 << QStringLiteral("root") << QStringLiteral("admin") << false;
    QTest::newRow("user renamed") << 1 << 4 << QStringLiteral(" robert ") << QStringLiteral("robert")
                                  << false;
    QTest::newRow("user renamed to admin")
            << 1 << 4 << QStringLiteral("admin") << UserManagerModel::replacementName() << true;
}

void TestUserManagerModel::editedAccount()
{
    QFETCH(int, row);
    QFETCH(int, userId);
    QFETCH(QString, typedName);
    QFETCH(QString, storedName);
    QFETCH(bool, renamed);

    const QString created = column(userId, QStringLiteral("create_time"));
    QSignalSpy notes(m_model.get(), &UserManagerModel::informationNote);
    QVERIFY(m_model->setData(cell(*m_model, row, UserManagerModel::NameColumn), typedName));
    // Editing a loaded row makes it pending as an update, not an insert.
    QCOMPARE(m_model->pendingRow(), row);
    QVERIFY(!m_model->isPendingInsert());
    QVERIFY(m_model->post());

    QCOMPARE(column(userId, QStringLiteral("user_name")), storedName);
    QCOMPARE(column(userId, QStringLiteral("update_time")), fixedNowText);
    // An update refreshes update_time and leaves create_time and the number of accounts untouched.
    QCOMPARE(column(userId, QStringLiteral("create_time")), created);
    QCOMPARE(m_fixture->userCount(), 2);
    QCOMPARE(notes.size(), renamed ? 1 : 0);
}

void TestUserManagerModel::typedPasswordSetsANewHash()
{
    const QString before = m_fixture->passwd(4);
    const QModelIndex password = cell(*m_model, bobRow(), UserManagerModel::PasswordColumn);

    // An empty password box keeps the password.
    QVERIFY(m_model->setData(password, QString()));
    // Nothing becomes pending, so there is nothing to post.
    QCOMPARE(m_model->pendingRow(), -1);

    QVERIFY(m_model->setData(password, QStringLiteral("n3w")));
    QVERIFY(m_model->post());
    const QString after = m_fixture->passwd(4);
    QVERIFY(after != before);
    QVERIFY(PasswordHash::verify(after, QStringLiteral("n3w")));
    QVERIFY(!PasswordHash::verify(after, QStringLiteral("secret")));
    // After the save the cell still shows only the mask.
    QCOMPARE(password.data().toString(), UserManagerModel::passwordMask());

    // The administrator as delivered gets a password the same way.
    QVERIFY(m_model->setData(cell(*m_model, 0, UserManagerModel::PasswordColumn), QStringLiteral("adm1n")));
    QVERIFY(m_model->post());
    QVERIFY(PasswordHash::verify(m_fixture->passwd(0), QStringLiteral("adm1n")));
}

void TestUserManagerModel::deleteUser_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<int>("row");
    QTest::addColumn<UserManagerModel::DeleteResult>("result");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<int>("accountsLeft");

    using R = UserManagerModel::DeleteResult;
    QTest::newRow("administrator refused") << false << 0 << R::AdministratorRefused << 2 << 2;
    QTest::newRow("user deleted") << false << 1 << R::Deleted << 1 << 1;
    // Deleting the pending new row just drops it, and no account is removed.
    QTest::newRow("new row dropped") << true << 2 << R::Deleted << 2 << 2;
    // The refused delete leaves the pending new row in the model (3 rows) without saving it (2
    // accounts).
    QTest::newRow("administrator refused while a new row is pending")
            << true << 0 << R::AdministratorRefused << 3 << 2;
}

void TestUserManagerModel::deleteUser()
{
    QFETCH(bool, newRow);
    QFETCH(int, row);
    QFETCH(UserManagerModel::DeleteResult, result);
    QFETCH(int, rowsLeft);
    QFETCH(int, accountsLeft);

    if (newRow)
        QCOMPARE(m_model->appendUser(), 2);
    QCOMPARE(m_model->deleteUser(row), result);
    QCOMPARE(m_model->rowCount(), rowsLeft);
    QCOMPARE(m_fixture->userCount(), accountsLeft);
    // The administrator must remain in every case.
    QCOMPARE(m_fixture->userName(0), QStringLiteral("admin"));
}

void TestUserManagerModel::cancelRevertsAnEditAndDropsANewRow()
{
    QVERIFY(m_model->setData(cell(*m_model, bobRow(), UserManagerModel::RemarkColumn),
                             QStringLiteral("gone")));
    // cancel restores the loaded remark and leaves no row pending.
    m_model->cancel();
    QCOMPARE(cell(*m_model, bobRow(), UserManagerModel::RemarkColumn).data().toString(),
             QStringLiteral("sales"));
    QCOMPARE(m_model->pendingRow(), -1);

    const int row = m_model->appendUser();
    QVERIFY(m_model->setData(cell(*m_model, row, UserManagerModel::NameColumn), QStringLiteral("carol")));
    m_model->cancel();
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_fixture->userCount(), 2);
    // The dropped row used no id, so the next id is still 5.
    QCOMPARE(m_model->nextUserId(), 5);
    QCOMPARE(column(4, QStringLiteral("remark")), QStringLiteral("sales"));
}

void TestUserManagerModel::leavingARow()
{
    // A new row nobody typed into goes away.
    int row = m_model->appendUser();
    // An untouched new row is dropped on leave, and leaveRow still reports success.
    QVERIFY(m_model->leaveRow(row));
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_fixture->userCount(), 2);

    // A changed row is saved.
    row = m_model->appendUser();
    QVERIFY(m_model->setData(cell(*m_model, row, UserManagerModel::NameColumn), QStringLiteral("carol")));
    QVERIFY(m_model->leaveRow(row));
    QCOMPARE(m_model->pendingRow(), -1);
    QCOMPARE(column(5, QStringLiteral("user_name")), QStringLiteral("carol"));

    // Leaving a row that is not pending changes nothing.
    QVERIFY(m_model->setData(cell(*m_model, bobRow(), UserManagerModel::RemarkColumn), QStringLiteral("x")));
    // leaveRow acts only on the pending row. Leaving row 0 while bob is pending neither saves nor
    // clears bob's edit.
    QVERIFY(m_model->leaveRow(0));
    QCOMPARE(m_model->pendingRow(), bobRow());
}

void TestUserManagerModel::appendingOrEditingElsewherePostsFirst()
{
    QVERIFY(m_model->setData(cell(*m_model, bobRow(), UserManagerModel::RemarkColumn),
                             QStringLiteral("support")));
    // Appending while bob's edit is pending posts that edit first.
    QCOMPARE(m_model->appendUser(), 2);
    QCOMPARE(column(4, QStringLiteral("remark")), QStringLiteral("support"));

    // The explicit save of an untouched new row stores it, as the grid's post does.
    QCOMPARE(m_model->appendUser(), 3);
    // Row 2 became the account with id 5, so the row appended next is saved under 6.
    QCOMPARE(m_fixture->userCount(), 3);

    QVERIFY(m_model->setData(cell(*m_model, 3, UserManagerModel::NameColumn), QStringLiteral("dave")));
    // Editing bob while row 3 is pending posts row 3 first, as id 6, and then makes bob the
    // pending row.
    QVERIFY(m_model->setData(cell(*m_model, bobRow(), UserManagerModel::RemarkColumn),
                             QStringLiteral("back")));
    QCOMPARE(column(6, QStringLiteral("user_name")), QStringLiteral("dave"));
    QCOMPARE(m_model->pendingRow(), bobRow());
}

void TestUserManagerModel::failedSaveStaysPending()
{
    m_fixture->refuseWrites();
    const int row = m_model->appendUser();
    QVERIFY(m_model->setData(cell(*m_model, row, UserManagerModel::NameColumn), QStringLiteral("carol")));
    // The failed insert keeps its row, its typed value and its pending state, and lastError
    // describes the failure.
    QVERIFY(!m_model->post());
    QVERIFY(!m_model->lastError().isEmpty());
    QCOMPARE(m_model->pendingRow(), row);
    QVERIFY(m_model->isPendingInsert());
    QCOMPARE(cell(*m_model, row, UserManagerModel::NameColumn).data().toString(), QStringLiteral("carol"));

    m_model->cancel();
    // With writes still refused, a delete reports Failed and keeps both the row and the account.
    QCOMPARE(m_model->deleteUser(bobRow()), UserManagerModel::DeleteResult::Failed);
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_fixture->userCount(), 2);
}

// A password set by the administrator, or the account's removal, ends a login that
// was remembered for it; a name or remark edit does not.
void TestUserManagerModel::passwordOrAccountGoneEndsTheRememberedLogin()
{
    // A login counts as remembered while the account's stored token hash is non-empty.
    const auto remembered = [this] {
        QString error;
        return !UserAccounts(m_fixture->db()).loginTokenHash(4, &error).isEmpty();
    };
    QVERIFY(AutoLogin::remember(m_fixture->db(), m_fixture->conf(), 4, QStringLiteral("bob")));
    QVERIFY(m_model->setData(cell(*m_model, bobRow(), UserManagerModel::RemarkColumn), QStringLiteral("x")));
    QVERIFY(m_model->post());
    // A remark edit keeps the remembered login.
    QVERIFY(remembered());

    QVERIFY(m_model->setData(cell(*m_model, bobRow(), UserManagerModel::PasswordColumn),
                             QStringLiteral("n3w")));
    QVERIFY(m_model->post());
    // Setting bob's password ends it.
    QVERIFY(!remembered());

    QVERIFY(AutoLogin::remember(m_fixture->db(), m_fixture->conf(), 4, QStringLiteral("bob")));
    // The login is remembered again, then ended by deleting the account.
    QCOMPARE(m_model->deleteUser(bobRow()), UserManagerModel::DeleteResult::Deleted);
    QVERIFY(!remembered());
}

QTEST_GUILESS_MAIN(TestUserManagerModel)
#include "tst_usermanagermodel.moc"
