/*
 * Drives PropertyGrid inside a real, shown window to check how each row's editor reports its
 * value. Some rows post through valuePosted as soon as the user types. Others post only when the
 * editor loses focus, Return is pressed, or postPendingEdits is called. GridWindow holds the grid
 * and a push button that can take the focus, so focus() followed by leave() acts like a user
 * entering and leaving a row. The edit helper chooses how to type from the editor's actual class,
 * which lets one data table cover check boxes, date edits, memo fields and line edits. The
 * remaining tests cover setValue without posting, read-only rows, changing a row's editor kind,
 * and finding rows by name.
 */
#include "util/ui/PropertyGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A window with the grid and one other widget that takes the focus when an editor is left.
class GridWindow : public QWidget
{
public:
    GridWindow()
    {
        // The in-class initializers of grid and other run before this body, so both pointers are
        // already valid here. Adding them to a layout that is parented to the window makes them
        // children of the window, so they are deleted with it.
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        layout->addWidget(other);
        resize(400, 500);
        // The window is shown and activated because the focus() and leave() helpers rely on
        // setFocus really moving keyboard focus, and the tests that post on focus-out depend on
        // that.
        show();
        QApplication::setActiveWindow(this);
    }
    void focus(int row)
    {
        grid->editor(row)->setFocus();
        // Processing events delivers the focus-in event to the editor before the test starts
        // typing into it.
        QApplication::processEvents();
    }
    void leave()
    {
        other->setFocus();
        // Processing events delivers the focus-out event to the editor, and that event is when
        // rows that post on leave commit their value.
        QApplication::processEvents();
    }

    // Both widgets are created without a parent. The constructor puts them into the window's
    // layout, and that is when the window takes ownership of them.
    PropertyGrid* grid = new PropertyGrid;
    QPushButton* other = new QPushButton(QStringLiteral("OK"));
};

class TestPropertyGrid : public QObject
{
    Q_OBJECT

private:
    // Makes the editor of `row` show `input` the way a user would.
    static void edit(PropertyGrid* grid, int row, const QString& input)
    {
        // Each branch tests the editor's exact class. A check box ignores input: it is clicked 5
        // pixels from its left edge at half its height, so each call flips its state once.
        QWidget* editor = grid->editor(row);
        if (auto* check = qobject_cast<QCheckBox*>(editor)) {
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            // The date is set directly instead of typed. It is parsed from an ISO date text, and
            // text that cannot be parsed gives an invalid QDate.
            date->setDate(QDate::fromString(input, Qt::ISODate));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
            // selectAll makes the typed text replace the current content instead of being appended
            // to it. Newlines are sent as Return keys, so "line1\nline2" becomes
            // keyClicks("line1"), then Return, then keyClicks("line2").
            memo->selectAll();
            const QStringList lines = input.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(memo, Qt::Key_Return);
                QTest::keyClicks(memo, lines.at(i));
            }
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // This branch is reached for every QLineEdit row in the data table: number, hyperlink
            // and amount. selectAll works here the same way as for the memo.
            line->selectAll();
            QTest::keyClicks(line, input);
        }
    }

private Q_SLOTS:
    // Each value type of a customer field: the editor it gets, and whether typing posts
    // at once or only when the editor is left.
    void extendedFieldRowPosting_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("editorClass");
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QVariant>("edited");
        QTest::addColumn<bool>("immediate");
        // The stored column is the raw text given to setupExtendedFieldRow. For the text row, "
        // old " reads back as "old", so surrounding blanks are dropped. For the number row, "3"
        // reads back as the double 3.0.
        QTest::newRow("0 text") << "0"
                                << " old "
                                << "QPlainTextEdit" << QVariant(QStringLiteral("old")) << "new"
                                << QVariant(QStringLiteral("new")) << true;
        // The number row is the only one that is not immediate: typing posts nothing, and its
        // value stays at the initial one until the editor is left.
        QTest::newRow("1 number") << "1"
                                  << "3"
                                  << "QLineEdit" << QVariant(3.0) << "42.5" << QVariant(42.5) << false;
        // The stored text is empty, so the initial value is the default date passed as the last
        // setupExtendedFieldRow argument.
        QTest::newRow("2 date") << "2"
                                << ""
                                << "QDateEdit" << QVariant(QDate(2026, 1, 15)) << "2026-02-01"
                                << QVariant(QDate(2026, 2, 1)) << true;
        QTest::newRow("3 hyperlink") << "3"
                                     << "a.cn"
                                     << "QLineEdit" << QVariant(QStringLiteral("a.cn")) << "b.cn"
                                     << QVariant(QStringLiteral("b.cn")) << true;
        // The stored text is empty, and the amount row still starts at 0.0, not at an empty value.
        QTest::newRow("5 amount") << "5"
                                  << ""
                                  << "QLineEdit" << QVariant(0.0) << "7" << QVariant(7.0) << true;
        // The check box starts with no value at all (an invalid QVariant), and the single click in
        // edit() makes its value true.
        QTest::newRow("6 check box") << "6"
                                     << ""
                                     << "QCheckBox" << QVariant() << "" << QVariant(true) << true;
    }
    void extendedFieldRowPosting()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(QString, editorClass);
        QFETCH(QVariant, initial);
        QFETCH(QString, input);
        QFETCH(QVariant, edited);
        QFETCH(bool, immediate);
        GridWindow window;
        PropertyGrid* grid = window.grid;
        // Adding a row first puts the field row at index 1, so the test shows that setup acts on
        // the given row and not on row 0.
        grid->addRow(QStringLiteral("before"), QStringLiteral("前"), PropertyEditorKind::Text);
        const int row = grid->addRow(QStringLiteral("field"), QString(), PropertyEditorKind::Text);
        setupExtendedFieldRow(*grid, row, QStringLiteral("生日"), type, 40, stored, QDate(2026, 1, 15));
        QCOMPARE(grid->caption(row), QStringLiteral("生日"));
        QCOMPARE(grid->rowHeight(row), 40);
        // className() returns a const char*, so it is compared with the Latin-1 bytes of the
        // expected class name.
        QCOMPARE(grid->editor(row)->metaObject()->className(), editorClass.toLatin1());
        QCOMPARE(grid->value(QStringLiteral("field")), initial);

        // The spy is created only after setup, so anything the setup posts is not counted.
        QSignalSpy posted(grid, &PropertyGrid::valuePosted);
        window.focus(row);
        edit(grid, row, input);
        if (immediate) {
            QVERIFY(!posted.isEmpty());
            QCOMPARE(grid->value(row), edited);
        } else {
            QVERIFY(posted.isEmpty());
            QCOMPARE(grid->value(row), initial);
        }
        // Leaving the editor must leave the edited value in place for every type. For the number
        // row, leaving is the moment it first posts.
        window.leave();
        QCOMPARE(grid->value(row), edited);
        QVERIFY(!posted.isEmpty());
        // Each valuePosted emission carries the row index first and the posted value second.
        QCOMPARE(posted.last().at(0).toInt(), row);
        QCOMPARE(posted.last().at(1), edited);
        // Leaving a second time without an edit posts nothing more.
        const qsizetype count = posted.size();
        window.focus(row);
        window.leave();
        QCOMPARE(posted.size(), count);
    }

    // A lone "-" cannot be read as a number: leaving the editor posts nothing and keeps 1.0. After
    // "12" is typed, Return commits it while the editor still has focus, giving exactly one post
    // of 12.0.
    void numberRowPostsOnReturnAndSkipsUnreadableInput()
    {
        GridWindow window;
        const int row = window.grid->addRow(QStringLiteral("n"), QStringLiteral("数量"),
                                            PropertyEditorKind::Number, 1.0, false);
        QSignalSpy posted(window.grid, &PropertyGrid::valuePosted);
        window.focus(row);
        edit(window.grid, row, QStringLiteral("-"));
        window.leave();
        QVERIFY(posted.isEmpty());
        QCOMPARE(window.grid->value(row), QVariant(1.0));
        window.focus(row);
        edit(window.grid, row, QStringLiteral("12"));
        QTest::keyClick(window.grid->editor(row), Qt::Key_Return);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(window.grid->value(row), QVariant(12.0));
    }

    // A memo row does not post while typing, so its value stays "a". postPendingEdits commits the
    // focused editor's text, newline included, without any change of focus.
    void postPendingEditsCommitsTheFocusedEditor()
    {
        GridWindow window;
        const int row = window.grid->addRow(QStringLiteral("memo"), QStringLiteral("备注"),
                                            PropertyEditorKind::Memo, QStringLiteral("a"), false);
        window.focus(row);
        edit(window.grid, row, QStringLiteral("line1\nline2"));
        QCOMPARE(window.grid->value(row), QVariant(QStringLiteral("a")));
        window.grid->postPendingEdits();
        QCOMPARE(window.grid->value(row), QVariant(QStringLiteral("line1\nline2")));
    }

    // setValue changes the shown text and the value but emits nothing. A Password row is a
    // QLineEdit in Password echo mode, and its value can still be read back by name.
    void setValueShowsWithoutPosting()
    {
        GridWindow window;
        const int row = window.grid->addRow(QStringLiteral("pw"), QStringLiteral("密码"),
                                            PropertyEditorKind::Password);
        QSignalSpy posted(window.grid, &PropertyGrid::valuePosted);
        window.grid->setValue(row, QStringLiteral("secret"));
        QVERIFY(posted.isEmpty());
        auto* line = qobject_cast<QLineEdit*>(window.grid->editor(row));
        QCOMPARE(line->text(), QStringLiteral("secret"));
        QCOMPARE(line->echoMode(), QLineEdit::Password);
        QCOMPARE(window.grid->value(QStringLiteral("pw")), QVariant(QStringLiteral("secret")));
    }

    // keyClicks is sent straight to the editor without edit()'s selectAll, so a row that accepted
    // typing would append "xyz". The checks require that nothing is posted and the value stays
    // "fixed".
    void readOnlyRowIgnoresTyping()
    {
        GridWindow window;
        const int row = window.grid->addRow(QStringLiteral("ro"), QStringLiteral("地址"),
                                            PropertyEditorKind::Text, QStringLiteral("fixed"));
        window.grid->setReadOnly(row, true);
        QSignalSpy posted(window.grid, &PropertyGrid::valuePosted);
        window.focus(row);
        QTest::keyClicks(window.grid->editor(row), QStringLiteral("xyz"));
        window.leave();
        QVERIFY(posted.isEmpty());
        QCOMPARE(window.grid->value(row), QVariant(QStringLiteral("fixed")));
    }

    void changingTheEditorKindReplacesTheEditor()
    {
        GridWindow window;
        const int row = window.grid->addRow(QStringLiteral("x"), QStringLiteral("X"),
                                            PropertyEditorKind::Text, QStringLiteral("old"));
        // QPointer becomes null when its widget is destroyed. Checking isNull right after
        // setEditorKind therefore shows that the old editor was deleted at once, not later through
        // deleteLater.
        QPointer<QWidget> previous = window.grid->editor(row);
        window.grid->setEditorKind(row, PropertyEditorKind::Date);
        // The old editor must not linger over the row until the event loop runs.
        QVERIFY(previous.isNull());
        QVERIFY(qobject_cast<QDateEdit*>(window.grid->editor(row)));
        // Switching to the date kind drops the old text value, so the row has no valid value
        // afterwards.
        QVERIFY(!window.grid->value(row).isValid());
    }

    // No window is shown because finding rows needs no focus. An unknown name gives index -1 and
    // an invalid value, and clear() removes every row.
    void rowsAreFoundByName()
    {
        PropertyGrid grid;
        grid.addRow(QStringLiteral("a"), QStringLiteral("A"), PropertyEditorKind::Text, QStringLiteral("1"));
        grid.addRow(QStringLiteral("b"), QStringLiteral("B"), PropertyEditorKind::CheckBox, true);
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.indexOf(QStringLiteral("b")), 1);
        QCOMPARE(grid.indexOf(QStringLiteral("c")), -1);
        QCOMPARE(grid.rowName(0), QStringLiteral("a"));
        QCOMPARE(grid.value(QStringLiteral("b")), QVariant(true));
        QVERIFY(!grid.value(QStringLiteral("c")).isValid());
        grid.clear();
        QCOMPARE(grid.rowCount(), 0);
    }
};

// QTEST_MAIN creates a QApplication, which these widget tests need; the scrambling tests use the
// GUI-less main instead.
QTEST_MAIN(TestPropertyGrid)
#include "tst_propertygrid.moc"
