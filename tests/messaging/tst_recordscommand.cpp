/*
 * Tests the command-line "records" command by running it through CliRun with a customer test
 * database's home directory. Each case checks the exit code, stdout and stderr. Output has one
 * tab-separated line per record, newest first, with tabs, newlines and backslashes in fields
 * escaped.
 */
#include "../customers/CustomerTestDatabase.h"
#include "CliRun.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRecordsCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsNewestFirst();
    void badArguments_data();
    void badArguments();
};

void TestRecordsCommand::listsNewestFirst()
{
    CustomerTestDatabase fx;
    // Three records: the first has a quote, a tab and a backslash, the second has a line break in
    // its content, and the third falls on 12-14.
    fx.exec(u"insert into SmsRecordTable(SmsTime, Name, PhoneNumber, Status, CommName, SmsContent) values"
            "('2026-12-12 08:00:00', 'O''Neil', '13900000001', '接收', 'COM3', 'a\tb\\c'),"
            "('2026-12-13 09:30:00', '张三', '13900000002', '发送成功', '', '第一行\n第二行'),"
            "('2026-12-14 00:00:00', '李四', '13900000003', '发送成功', '', '明天')"_s);
    const QString home = fx.home().path();

    // --to covers the whole of 12-13, so the 09:30 record is listed while the 12-14 00:00 record
    // is not.
    const CliRun both =
            CliRun::run({u"records"_s, u"--from"_s, u"2026-12-12"_s, u"--to"_s, u"2026-12-13"_s}, home);
    QCOMPARE(both.exitCode, 0);
    // Each line starts with the record id; an empty CommName leaves an empty field, and the
    // doubled quote of the SQL literal reads back as one.
    QCOMPARE(both.out, u"2\t2026-12-13 09:30:00\t张三\t13900000002\t发送成功\t\t第一行\\n第二行\n"
                       "1\t2026-12-12 08:00:00\tO'Neil\t13900000001\t接收\tCOM3\ta\\tb\\\\c\n"_s);

    // The name, status and number criteria must all match, and only record 1 does; the number
    // criterion 0001 matches part of 13900000001.
    const CliRun filtered =
            CliRun::run({u"records"_s, u"--from"_s, u"2026-12-01"_s, u"--to"_s, u"2026-12-31"_s, u"--name"_s,
                         u"O'"_s, u"--status"_s, u"接收"_s, u"--tel"_s, u"0001"_s},
                        home);
    QCOMPARE(filtered.exitCode, 0);
    QVERIFY(filtered.out.startsWith(u"1\t"_s));
    QCOMPARE(filtered.out.count(QLatin1Char('\n')), 1);
}

void TestRecordsCommand::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    // Month 13 is rejected, and the message names the expected date format.
    QTest::newRow("bad date") << QStringList{u"--from"_s, u"2026-13-01"_s} << u"yyyy-MM-dd"_s;
    QTest::newRow("unknown status") << QStringList{u"--status"_s, u"已读"_s} << u"unknown status"_s;
    QTest::newRow("missing value") << QStringList{u"--tel"_s} << u"needs a value"_s;
    QTest::newRow("unknown option") << QStringList{u"--all"_s, u"x"_s} << u"unknown option"_s;
}

void TestRecordsCommand::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    CustomerTestDatabase fx;
    const CliRun run = CliRun::run(QStringList{u"records"_s} + args, fx.home().path());
    // Argument errors exit with 2 and write nothing to stdout.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestRecordsCommand)
#include "tst_recordscommand.moc"
