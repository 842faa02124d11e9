/*
 * Exercises the command-line templates and phrases subcommands against a fresh
 * CustomerTestDatabase, running them through CliRun with the fixture's home path. Each test checks
 * exit codes, stdout or stderr, and the stored rows. Successful runs are checked in storage and in
 * the tab-separated list output. Refusals are table-driven, and each one confirms that the
 * template values for types 21 to 29 and the phrase and category tables are left unchanged.
 */
#include "CliRun.h"
#include "CustomerTestDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMessagingCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templatesListAndSet();
    void phrasesListAndAdd();
    void refused_data();
    void refused();
};

void TestMessagingCommands::templatesListAndSet()
{
    CustomerTestDatabase fx;
    const QString home = fx.home().path();
    // The template is addressed by its numeric type id, and its text carries a real newline and
    // tab.
    QCOMPARE(CliRun::run({u"templates"_s, u"set"_s, u"27"_s, u"第一行\n第二行\t$姓名$"_s}, home).exitCode, 0);
    // The same command also accepts a type name. The listing below shows this one landing on type
    // 22.
    QCOMPARE(CliRun::run({u"templates"_s, u"set"_s, u"生日短信"_s, u"生日快乐"_s}, home).exitCode, 0);
    // The stored value keeps the raw newline and tab, with no escaping.
    QCOMPARE(fx.scalar(u"select param_value from sys_params where param_type_id = 27"_s).toString(),
             u"第一行\n第二行\t$姓名$"_s);

    const CliRun list = CliRun::run({u"templates"_s, u"list"_s}, home);
    QCOMPARE(list.exitCode, 0);
    const QStringList lines = list.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines.at(0).startsWith(u"21\t节日短信\t"_s));
    QCOMPARE(lines.at(1), u"22\t生日短信\t生日快乐"_s);
    // The listing escapes the newline and tab as backslash sequences, so each template stays on
    // one output line.
    QCOMPARE(lines.at(3), u"27\t其他短信模板2\t第一行\\n第二行\\t$姓名$"_s);
}

void TestMessagingCommands::phrasesListAndAdd()
{
    CustomerTestDatabase fx;
    const QString home = fx.home().path();
    fx.exec(u"insert into smsTemplGroup(ID, ClassName) values(5, '空分类')"_s);
    const CliRun first = CliRun::run({u"phrases"_s, u"add"_s, u"问候"_s, u"早上好"_s}, home);
    QCOMPARE(first.exitCode, 0);
    // The first add prints the new phrase id followed by a newline.
    QCOMPARE(first.out, u"1\n"_s);
    // The trailing backslash is stored as given. The listing below doubles it.
    QCOMPARE(CliRun::run({u"phrases"_s, u"add"_s, u"问候"_s, u"晚安\\"_s}, home).out, u"2\n"_s);
    // One category of that name, created by the first add.
    QCOMPARE(fx.count(u"select count(*) from smsTemplGroup where ClassName = '问候'"_s), 1);

    const CliRun list = CliRun::run({u"phrases"_s, u"list"_s}, home);
    QCOMPARE(list.exitCode, 0);
    // The empty category 5 is still listed, with blank phrase id and text columns. The category
    // created by add got id 6.
    QCOMPARE(list.out, u"5\t空分类\t\t\n6\t问候\t1\t早上好\n6\t问候\t2\t晚安\\\\\n"_s);
}

void TestMessagingCommands::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Exit code 2 marks an unknown type or a usage error, and 1 marks a validation or storage
    // failure.
    QTest::newRow("template type unknown")
            << QStringList{u"templates"_s, u"set"_s, u"23"_s, u"x"_s} << 2 << u"no template type 23"_s;
    QTest::newRow("template too long") << QStringList{u"templates"_s, u"set"_s, u"26"_s, QString(101, u'字')}
                                       << 1 << u"不能超过100个字"_s;
    QTest::newRow("template row missing")
            << QStringList{u"templates"_s, u"set"_s, u"29"_s, u"x"_s} << 1 << u"保存失败，请重新保存"_s;
    QTest::newRow("phrase blank") << QStringList{u"phrases"_s, u"add"_s, u"问候"_s, u" "_s} << 1
                                  << u"短语内容不能为空"_s;
    QTest::newRow("phrase too long") << QStringList{u"phrases"_s, u"add"_s, u"问候"_s, QString(256, u'a')}
                                     << 1 << u"短语内容不能超过255个字"_s;
    QTest::newRow("phrase without text")
            << QStringList{u"phrases"_s, u"add"_s, u"问候"_s} << 2 << u"usage: velmora-cli phrases"_s;
}

void TestMessagingCommands::refused()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    CustomerTestDatabase fx;
    // Removing the type-29 row gives the "template row missing" case a known type with nothing to
    // update.
    fx.exec(u"delete from sys_params where param_type_id = 29"_s);
    // Snapshots every stored template value so the check after the run can show the refused
    // command wrote nothing.
    const QString before = fx.scalar(u"select group_concat(param_value, '|') from sys_params "
                                     "where param_type_id between 21 and 29"_s)
                                   .toString();
    const CliRun run = CliRun::run(args, fx.home().path());
    QCOMPARE(run.exitCode, exitCode);
    // On failure, QVERIFY2 prints the whole stderr.
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(
            fx.scalar(u"select group_concat(param_value, '|') from sys_params where param_type_id between 21 and 29"_s)
                    .toString(),
            before);
    // The sum must be zero. The fixture starts with no phrases or categories, so a refused phrases
    // add must not leave even the category 问候 behind.
    QCOMPARE(fx.count(u"select count(*) from smstempl"_s) + fx.count(u"select count(*) from smsTemplGroup"_s),
             0);
}

QTEST_MAIN(TestMessagingCommands)
#include "tst_messagingcommands.moc"
