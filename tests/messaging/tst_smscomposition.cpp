/*
 * Tests SmsComposition's static helpers and TodayHoliday against a customer test database. The
 * cases cover splitting text into lines, choosing a mode's opening text from the template
 * parameters, and naming the holiday of a date. They also cover importing phone numbers from a
 * text file, in UTF-8 or GBK, with a summary of what was kept and dropped.
 */
#include "CustomerTestDatabase.h"
#include "messaging/SmsComposition.h"
#include "messaging/TodayHoliday.h"
#include "util/TextCodec.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSmsComposition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void openingText_data();
    void openingText();
    void todayHoliday();
    void importNumbers_data();
    void importNumbers();
    void importMissingFile();
};

void TestSmsComposition::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Empty text gives no lines. A final break adds no line, but a blank line before it does. \r\n
    // counts as one break.
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("final break") << u"1\n2\n"_s << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("blank line counts") << u"1\n\n"_s << QStringList{u"1"_s, QString()};
    QTest::newRow("windows breaks") << u"1\r\n2"_s << QStringList{u"1"_s, u"2"_s};
}

void TestSmsComposition::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SmsComposition::lines(text), lines);
}

void TestSmsComposition::openingText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("holiday");
    QTest::addColumn<QVariant>("text"); // null: nothing
    // Mode 0 takes the template of the last template type. Mode 1 puts the holiday name in place
    // of $节日名称$, and an unknown holiday goes in by its own name. Mode 2 takes the birthday
    // template, and mode 3 yields no text.
    QTest::newRow("plain: last template") << 0 << QString() << QVariant(u"模板二"_s);
    QTest::newRow("holiday named") << 1 << u"春节"_s << QVariant(u"春节快乐，春节好"_s);
    QTest::newRow("no holiday") << 1 << TodayHoliday::unknown() << QVariant(u"未知节日快乐，未知节日好"_s);
    QTest::newRow("birthday") << 2 << QString() << QVariant(u"生日快乐"_s);
    QTest::newRow("prepared keeps its text") << 3 << QString() << QVariant();
}

void TestSmsComposition::openingText()
{
    QFETCH(int, mode);
    QFETCH(QString, holiday);
    QFETCH(QVariant, text);
    CustomerTestDatabase fx;
    fx.exec(u"update sys_params set param_value = ? where param_type_id = 21"_s,
            {u"$节日名称$快乐，$节日名称$好"_s});
    fx.exec(u"update sys_params set param_value = ? where param_type_id = 22"_s, {u"生日快乐"_s});
    fx.exec(u"update sys_params set param_value = ? where param_type_id = 27"_s, {u"模板二"_s});
    // The last template type is shared state; it is set back to 26 before the checks, so a failing
    // QCOMPARE returns without leaving 27 in place.
    SmsComposition::setLastTemplateType(27);
    const std::optional<QString> opening =
            SmsComposition::openingText(fx.db(), SmsComposition::Mode(mode), holiday);
    SmsComposition::setLastTemplateType(26);
    QCOMPARE(opening.has_value(), !text.isNull());
    if (opening)
        QCOMPARE(*opening, text.toString());
}

void TestSmsComposition::todayHoliday()
{
    CustomerTestDatabase fx;
    // The delivered list has 国庆节 on 1 October; the user adds one of his own.
    fx.exec(u"insert into resource_group(GROUP_ID, GROUP_NAME, PARENT_GROUP_ID, line_no) values(100, '店庆', 6, 18)"_s);
    QCOMPARE(TodayHoliday::name(fx.db(), QDate(2024, 10, 1)), u"国庆节"_s);
    QCOMPARE(TodayHoliday::name(fx.db(), QDate(2025, 6, 18)), u"店庆"_s);
    // Month and day both count: 1 October is not 10 January.
    QCOMPARE(TodayHoliday::name(fx.db(), QDate(2024, 1, 10)), u"未知节日"_s);
}

void TestSmsComposition::importNumbers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("failed");
    // Dashes are stripped from a number. A line without a number, including the blank one, goes to
    // failed, while the final break adds no entry.
    QTest::newRow("utf-8") << u"13800138000\r\n张三\r\n138-0013-8001\r\n\r\n"_s.toUtf8()
                           << QStringList{u"13800138000"_s, u"13800138001"_s}
                           << QStringList{u"张三"_s, QString()};
    // The GBK bytes are decoded before parsing, and a number is found after a name on the same
    // line.
    QTest::newRow("gbk") << TextCodec::toGbk(u"李四 13900001111\n无号码\n"_s) << QStringList{u"13900001111"_s}
                         << QStringList{u"无号码"_s};
}

void TestSmsComposition::importNumbers()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, failed);
    QTemporaryDir dir;
    QFile out(dir.filePath(u"numbers.txt"_s));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    const SmsComposition::Import import = SmsComposition::importNumbers(out.fileName());
    QVERIFY(import.error.isEmpty());
    QCOMPARE(import.numbers, numbers);
    QCOMPARE(import.failed, failed);
    // The summary counts both lists, with \r between its two parts.
    QCOMPARE(SmsComposition::importSummary(import),
             u"成功导入%1条电话号码\r丢弃%2条数据"_s.arg(numbers.size()).arg(failed.size()));
}

void TestSmsComposition::importMissingFile()
{
    // A file that cannot be opened sets error and yields no numbers.
    const SmsComposition::Import import = SmsComposition::importNumbers(u"/nonexistent/numbers.txt"_s);
    QVERIFY(!import.error.isEmpty());
    QVERIFY(import.numbers.isEmpty());
}

QTEST_GUILESS_MAIN(TestSmsComposition)
#include "tst_smscomposition.moc"
