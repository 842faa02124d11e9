/*
 * Tests PhraseLibraryDialog, a window with two grids: categories from smsTemplGroup, and the
 * phrases from smstempl of the current category. Each test fills the fixture with two categories,
 * then drives the grids, search boxes, navigator buttons and OK/Cancel. It checks both what the
 * grids show and what is stored. A member ScriptedDialogService scope stays active for the test
 * object and is cleared before each test. Message boxes take their answers from pushAnswer, and
 * their text can be read with lastText.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "messaging/PhraseLibrary.h"
#include "messaging/ui/PhraseLibraryDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Returns the column-0 text of every row in order. Every row is expected to have an item in that
// column.
QStringList column(const QTableWidget* table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, 0)->text());
    return texts;
}

// Two categories: 1 "问候" with three phrases, 2 "通知" with one.
void fill(const CustomerTestDatabase& fx)
{
    fx.exec(u"insert into smsTemplGroup(ID, ClassName) values(1, '问候'), (2, '通知')"_s);
    // The placeholders bind in order. "abc" occurs in two phrases, and "优惠50%" carries a literal
    // percent sign for the search cases.
    fx.exec(u"insert into smstempl(Message, group_id) values(?, 1), (?, 1), (?, 1), (?, 2)"_s,
            {u"早上好abc"_s, u"xabcx 晚安"_s, u"优惠50%"_s, u"明天停电"_s});
}

} // namespace

class TestPhraseLibraryDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so lastText and shown() reflect only the
    // current case.
    void init() { m_dialogs.clear(); }

    void opensOnTheFirstCategory();
    void search_data();
    void search();
    void postedRowsAreStored_data();
    void postedRowsAreStored();
    void cancelAndCloseDropTheEdit();
    void blankOrTooLongTextIsRefused();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void closing_data();
    void closing();

private:
    ScriptedDialogService m_dialogs;
    // Declared after m_dialogs, so it is initialised after the service it binds to.
    ScriptedDialogService::Scope m_scope{m_dialogs};
};

void TestPhraseLibraryDialog::opensOnTheFirstCategory()
{
    CustomerTestDatabase fx;
    fill(fx);
    PhraseLibraryDialog window(fx.db());
    QCOMPARE(window.objectName(), u"frmSmsTempl"_s);
    QCOMPARE(window.windowTitle(), u"短语库管理"_s);
    QCOMPARE(column(window.groupGrid()), QStringList({u"问候"_s, u"通知"_s}));
    // The dialog opens with the first category current and shows its three phrases in insertion
    // order.
    QCOMPARE(column(window.phraseGrid()), QStringList({u"早上好abc"_s, u"xabcx 晚安"_s, u"优惠50%"_s}));

    window.groupGrid()->setCurrentCell(1, 0);
    QCOMPARE(column(window.phraseGrid()), QStringList({u"明天停电"_s}));
    // Extended selection is what lets deleteAsksFirst remove several phrase rows at once.
    QCOMPARE(window.groupGrid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(window.phraseGrid()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

void TestPhraseLibraryDialog::search_data()
{
    QTest::addColumn<bool>("phrases");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("phrase contains, anywhere")
            << true << u"abc"_s << QStringList({u"早上好abc"_s, u"xabcx 晚安"_s});
    // The search text is trimmed before matching, so "  晚安 " finds "xabcx 晚安".
    QTest::newRow("phrase text trimmed") << true << u"  晚安 "_s << QStringList({u"xabcx 晚安"_s});
    // "%" is matched as a character, not a wildcard: "0%" finds only "优惠50%".
    QTest::newRow("percent sign is a character") << true << u"0%"_s << QStringList({u"优惠50%"_s});
    // Text that trims to empty applies no filter.
    QTest::newRow("blank shows all") << true << u"   "_s
                                     << QStringList({u"早上好abc"_s, u"xabcx 晚安"_s, u"优惠50%"_s});
    QTest::newRow("category") << false << u"通"_s << QStringList({u"通知"_s});
    // A category filter that matches nothing empties both grids, as the phrase-row check in
    // search() expects.
    QTest::newRow("category finds nothing") << false << u"x"_s << QStringList();
}

void TestPhraseLibraryDialog::search()
{
    QFETCH(bool, phrases);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    CustomerTestDatabase fx;
    fill(fx);
    PhraseLibraryDialog window(fx.db());
    QLineEdit* box = phrases ? window.phraseSearch() : window.groupSearch();
    QCOMPARE(box->placeholderText(), u"快速搜索"_s);
    box->setText(text);
    QCOMPARE(column(phrases ? window.phraseGrid() : window.groupGrid()), shown);
    if (!phrases)
        QCOMPARE(window.phraseGrid()->rowCount(), shown.isEmpty() ? 0 : 1);

    // Clearing the box restores both grids, with the first category current again.
    box->clear();
    QCOMPARE(column(window.groupGrid()), QStringList({u"问候"_s, u"通知"_s}));
    QCOMPARE(window.phraseGrid()->rowCount(), 3);
}

void TestPhraseLibraryDialog::postedRowsAreStored_data()
{
    QTest::addColumn<bool>("byMovingAway");
    QTest::newRow("post button") << false;
    QTest::newRow("another row becomes current") << true;
}

// A new phrase belongs to the category current when it is posted; a renamed category
// keeps its id.
void TestPhraseLibraryDialog::postedRowsAreStored()
{
    QFETCH(bool, byMovingAway);
    CustomerTestDatabase fx;
    fill(fx);
    PhraseLibraryDialog window(fx.db());
    window.groupGrid()->setCurrentCell(1, 0);

    // Insert appends a blank row after 明天停电 and opens a cell editor. Post stays enabled while the
    // row is pending.
    window.phraseNavigator().insert->click();
    QCOMPARE(window.phraseGrid()->rowCount(), 2);
    QVERIFY(window.phraseNavigator().post->isEnabled());
    // Typed into the open cell editor, not yet handed to the list.
    auto* editor = qobject_cast<QLineEdit*>(
            window.phraseGrid()->indexWidget(window.phraseGrid()->model()->index(1, 0)));
    QVERIFY(editor);
    editor->setText(u"新短语"_s);
    // Moving to another row commits the pending row just as the Post button does.
    if (byMovingAway)
        window.phraseGrid()->setCurrentCell(0, 0);
    else
        window.phraseNavigator().post->click();
    QCOMPARE(fx.count(u"select count(*) from smstempl where Message = '新短语' and group_id = 2"_s), 1);
    QCOMPARE(column(window.phraseGrid()), QStringList({u"明天停电"_s, u"新短语"_s}));
    // Post turns off once nothing is pending.
    QVERIFY(!window.phraseNavigator().post->isEnabled());

    window.groupGrid()->setCurrentCell(0, 0);
    // This edits the item text directly rather than through a cell editor, and it still counts as
    // a pending change.
    window.groupGrid()->item(0, 0)->setText(u"节日问候"_s);
    if (byMovingAway)
        window.groupGrid()->setCurrentCell(1, 0);
    else
        window.groupNavigator().post->click();
    QCOMPARE(fx.scalar(u"select ClassName from smsTemplGroup where ID = 1"_s).toString(), u"节日问候"_s);
    // The category count staying at 2 shows the rename updated row 1 instead of inserting a new
    // row.
    QCOMPARE(fx.count(u"select count(*) from smsTemplGroup"_s), 2);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestPhraseLibraryDialog::cancelAndCloseDropTheEdit()
{
    CustomerTestDatabase fx;
    fill(fx);
    {
        PhraseLibraryDialog window(fx.db());
        window.phraseGrid()->item(0, 0)->setText(u"改过"_s);
        // Cancel restores the cell's stored text.
        window.phraseNavigator().cancel->click();
        QCOMPARE(window.phraseGrid()->item(0, 0)->text(), u"早上好abc"_s);

        window.groupNavigator().insert->click();
        // The inserted category is row 2, after the two filled ones.
        window.groupGrid()->item(2, 0)->setText(u"未保存"_s);
        // Rejecting the dialog drops the pending category without storing it.
        window.reject();
    }
    QCOMPARE(fx.count(u"select count(*) from smstempl where Message = '改过'"_s), 0);
    QCOMPARE(fx.count(u"select count(*) from smsTemplGroup"_s), 2);
}

void TestPhraseLibraryDialog::blankOrTooLongTextIsRefused()
{
    CustomerTestDatabase fx;
    fill(fx);
    PhraseLibraryDialog window(fx.db());
    window.phraseNavigator().insert->click();
    // Row 3 is the new row after the three phrases of category 1. Text that is only spaces counts
    // as blank.
    window.phraseGrid()->item(3, 0)->setText(u"  "_s);
    window.phraseNavigator().post->click();
    QCOMPARE(m_dialogs.lastText(), u"短语内容不能为空"_s);
    // Still four phrases: the blank row was refused, not stored.
    QCOMPARE(fx.count(u"select count(*) from smstempl"_s), 4);

    // The cell editor takes no more than the column holds; the store refuses it too.
    window.phraseGrid()->editItem(window.phraseGrid()->item(3, 0));
    auto* editor = qobject_cast<QLineEdit*>(
            window.phraseGrid()->indexWidget(window.phraseGrid()->model()->index(3, 0)));
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), PhraseLibrary::messageLength);
    PhraseLibrary library(fx.db());
    QVERIFY(!library.addPhrase(1, QString(PhraseLibrary::messageLength + 1, u'字')));
    QCOMPARE(library.lastError(), u"短语内容不能超过255个字"_s);
    // Exactly messageLength characters is accepted while one more is refused, so the limit is
    // inclusive.
    QVERIFY(library.addPhrase(1, QString(PhraseLibrary::messageLength, u'字')));
}

void TestPhraseLibraryDialog::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("category");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("phrasesLeft");
    QTest::addColumn<int>("categoriesLeft");

    // With rows 0 and 2 of 问候 deleted, four phrases drop to two and "xabcx 晚安" remains shown.
    QTest::newRow("phrases, yes") << false << QMessageBox::Yes << 2 << 2;
    QTest::newRow("phrases, no") << false << QMessageBox::No << 4 << 2;
    // The category's phrases stay stored, no longer shown.
    QTest::newRow("category, yes") << true << QMessageBox::Yes << 4 << 1;
}

void TestPhraseLibraryDialog::deleteAsksFirst()
{
    QFETCH(bool, category);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, phrasesLeft);
    QFETCH(int, categoriesLeft);
    CustomerTestDatabase fx;
    fill(fx);
    PhraseLibraryDialog window(fx.db());
    QTableWidget* grid = category ? window.groupGrid() : window.phraseGrid();
    grid->selectRow(0);
    // Adds row 2 to the row 0 selection, so one delete covers two rows.
    if (!category)
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The answer must be queued before the click, because the confirmation is asked during it.
    m_dialogs.pushAnswer(answer);
    (category ? window.groupNavigator() : window.phraseNavigator()).remove->click();
    QCOMPARE(m_dialogs.lastText(), u"确定要删除选中的记录吗？"_s);
    QCOMPARE(fx.count(u"select count(*) from smstempl"_s), phrasesLeft);
    QCOMPARE(fx.count(u"select count(*) from smsTemplGroup"_s), categoriesLeft);
    // After the category delete, 通知 becomes current, so its one phrase is shown.
    if (category)
        QCOMPARE(column(window.phraseGrid()), QStringList({u"明天停电"_s}));
    else if (answer == QMessageBox::Yes)
        QCOMPARE(column(window.phraseGrid()), QStringList({u"xabcx 晚安"_s}));
}

void TestPhraseLibraryDialog::closing_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    // OK returns the current phrase, or an empty string in the empty category. Cancel and
    // double-click reject, yet chosenMessage still reports the current phrase.
    QTest::newRow("ok on a phrase") << 0 << u"btnOK"_s << int(QDialog::Accepted) << u"xabcx 晚安"_s;
    QTest::newRow("ok in an empty category") << 2 << u"btnOK"_s << int(QDialog::Accepted) << QString();
    QTest::newRow("cancel") << 0 << u"btnCancel"_s << int(QDialog::Rejected) << u"xabcx 晚安"_s;
    QTest::newRow("double-click is cancel")
            << 0 << u"double-click"_s << int(QDialog::Rejected) << u"xabcx 晚安"_s;
}

void TestPhraseLibraryDialog::closing()
{
    QFETCH(int, category);
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(QString, message);
    CustomerTestDatabase fx;
    fill(fx);
    // Category 3 has no phrases, for the case of OK in an empty category.
    fx.exec(u"insert into smsTemplGroup(ID, ClassName) values(3, '空')"_s);
    PhraseLibraryDialog window(fx.db());
    window.show();
    // Waiting for exposure gives visualItemRect real geometry and a mapped viewport for the mouse
    // events.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.groupGrid()->setCurrentCell(category, 0);
    // Only the first category has more than one phrase. The empty category keeps no current
    // phrase.
    if (window.phraseGrid()->rowCount() > 1)
        window.phraseGrid()->setCurrentCell(1, 0);
    if (how == u"double-click"_s) {
        QTableWidget* grid = window.phraseGrid();
        const QRect cell = grid->visualItemRect(grid->item(1, 0));
        // A double-click as the system delivers it: a press, then the double-click.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        // The button is found by the object name given in the data row.
        window.findChild<QPushButton*>(how)->click();
    }
    QCOMPARE(window.result(), result);
    // The dialog is hidden after accepting and after rejecting.
    QVERIFY(!window.isVisible());
    QCOMPARE(window.chosenMessage(), message);
}

QTEST_MAIN(TestPhraseLibraryDialog)
#include "tst_phraselibrarydialog.moc"
