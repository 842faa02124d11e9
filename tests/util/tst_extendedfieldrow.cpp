/*
 * Checks how extendedFieldRowFor turns a stored type code and text into an editor kind, an initial
 * value and whether edits post at once. It also checks that extendedFieldValueText writes values
 * that read back unchanged. The reference day is passed in, so date fallbacks do not depend on
 * when the test runs.
 */
#include "util/ExtendedFieldRow.h"

#include <QTest>

class TestExtendedFieldRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowForType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("editor");
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<bool>("immediate");
        // Turns the enum into an int to fit the int column; rowForType compares it as an int too.
        const auto kind = [](PropertyEditorKind k) { return int(k); };
        // Type 0, unknown codes and non-numeric codes all give a trimmed memo that posts at once.
        QTest::newRow("0 text is trimmed")
                << "0"
                << "  abc \n"
                << kind(PropertyEditorKind::Memo) << QVariant(QStringLiteral("abc")) << true;
        QTest::newRow("unknown type is text")
                << "9"
                << "x" << kind(PropertyEditorKind::Memo) << QVariant(QStringLiteral("x")) << true;
        QTest::newRow("non-numeric type is text")
                << "abc"
                << "x" << kind(PropertyEditorKind::Memo) << QVariant(QStringLiteral("x")) << true;
        // Type 1 is a number that posts only on leaving the editor; blank or unreadable text gives
        // 0.0.
        QTest::newRow("1 number posts on leaving")
                << "1"
                << " 12.5 " << kind(PropertyEditorKind::Number) << QVariant(12.5) << false;
        QTest::newRow("1 empty number is 0")
                << "1"
                << "  " << kind(PropertyEditorKind::Number) << QVariant(0.0) << false;
        QTest::newRow("1 unreadable number shows 0")
                << "1"
                << "12abc" << kind(PropertyEditorKind::Number) << QVariant(0.0) << false;
        // Type 2 reads dates with dashes or slashes and drops any time. Blank or unreadable text
        // falls back to the reference day passed as the third argument.
        QTest::newRow("2 date") << "2"
                                << "2024-3-9" << kind(PropertyEditorKind::Date) << QVariant(QDate(2024, 3, 9))
                                << true;
        QTest::newRow("2 date with time") << "2"
                                          << "2024/03/09 08:30:00" << kind(PropertyEditorKind::Date)
                                          << QVariant(QDate(2024, 3, 9)) << true;
        QTest::newRow("2 empty date is today")
                << "2"
                << "" << kind(PropertyEditorKind::Date) << QVariant(QDate(2026, 5, 20)) << true;
        QTest::newRow("2 unreadable date is today")
                << "2"
                << "someday" << kind(PropertyEditorKind::Date) << QVariant(QDate(2026, 5, 20)) << true;
        // Hyperlinks and memos are trimmed at both ends only, so the inner line break of a memo
        // stays.
        QTest::newRow("3 hyperlink") << "3"
                                     << " www.example.com " << kind(PropertyEditorKind::Hyperlink)
                                     << QVariant(QStringLiteral("www.example.com")) << true;
        QTest::newRow("4 memo") << "4"
                                << " line1\nline2 " << kind(PropertyEditorKind::Memo)
                                << QVariant(QStringLiteral("line1\nline2")) << true;
        // Type 5 shares the number editor with type 1 but posts immediately.
        QTest::newRow("5 amount posts immediately")
                << "5"
                << "99.90" << kind(PropertyEditorKind::Number) << QVariant(99.9) << true;
        // Type 6 is a check box: spaces around True are ignored, 0 reads as false, and a blank
        // value gives an invalid QVariant.
        QTest::newRow("6 true") << "6"
                                << " True " << kind(PropertyEditorKind::CheckBox) << QVariant(true) << true;
        QTest::newRow("6 false as 0") << "6"
                                      << "0" << kind(PropertyEditorKind::CheckBox) << QVariant(false) << true;
        QTest::newRow("6 empty stays unset")
                << "6"
                << " " << kind(PropertyEditorKind::CheckBox) << QVariant() << true;
    }
    void rowForType()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(int, editor);
        QFETCH(QVariant, initial);
        QFETCH(bool, immediate);
        const ExtendedFieldRow row = extendedFieldRowFor(type, value, QDate(2026, 5, 20));
        QCOMPARE(int(row.editor), editor);
        QCOMPARE(row.initialValue, initial);
        QCOMPARE(row.postsImmediately, immediate);
    }

    void valueTextReadsBack_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        // The fraction in 1234567.25 must survive the round trip exactly.
        QTest::newRow("number") << "1" << QVariant(1234567.25);
        QTest::newRow("date") << "2" << QVariant(QDate(2025, 12, 31));
        QTest::newRow("bool") << "6" << QVariant(true);
        QTest::newRow("text") << "0" << QVariant(QStringLiteral("客户"));
    }
    void valueTextReadsBack()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        const QString stored = extendedFieldValueText(value);
        // A stored value that its type can read never falls back, so any reference day will do.
        QCOMPARE(extendedFieldRowFor(type, stored, QDate(2000, 1, 1)).initialValue, value);
    }
};

QTEST_GUILESS_MAIN(TestExtendedFieldRow)
#include "tst_extendedfieldrow.moc"
