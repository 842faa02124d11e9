/*
 * Runs the command-line program as a child process through CliRun, with its home pointed at a
 * temporary CustomerTestDatabase. Each case checks the exit code, stdout and stderr, then queries
 * the database. Group and customer commands are covered, along with argument errors and two
 * processes adding at once. Exit code 1 marks a request the data refuses and 2 a malformed command
 * line; in both cases nothing may be written.
 */
#include "CliRun.h"
#include "CustomerTestDatabase.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCustomersCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsListAndAdd();
    void addSearchDelete();
    void badArguments_data();
    void badArguments();
    void twoProcessesAddingNeverShareAnId();
};

void TestCustomersCommand::groupsListAndAdd()
{
    CustomerTestDatabase fx;
    // Group ids start at 1 and are printed alone on one line.
    QCOMPARE(CliRun::run({u"groups"_s, u"add"_s, u"华东"_s}, fx.home().path()).out, u"1\n"_s);
    QCOMPARE(CliRun::run({u"groups"_s, u"add"_s, u"Mary's"_s, u"--parent"_s, u"1"_s}, fx.home().path()).out,
             u"2\n"_s);
    QCOMPARE(CliRun::run({u"groups"_s, u"add"_s, u"深"_s, u"--parent"_s, u"2"_s}, fx.home().path()).out,
             u"3\n"_s);
    // An unknown parent gives exit code 1 and names the missing id.
    const CliRun missing =
            CliRun::run({u"groups"_s, u"add"_s, u"x"_s, u"--parent"_s, u"9"_s}, fx.home().path());
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains(u"no group 9"_s));
    const CliRun list = CliRun::run({u"groups"_s, u"list"_s}, fx.home().path());
    QCOMPARE(list.exitCode, 0);
    // The default group -999 is always listed first; each nesting level indents by two spaces.
    QCOMPARE(list.out, u"-999\t默认分组\n1\t华东\n  2\tMary's\n    3\t深\n"_s);
}

void TestCustomersCommand::addSearchDelete()
{
    CustomerTestDatabase fx;
    const QString home = fx.home().path();
    // --tel may repeat, and numbers keep only their digits, so "(0591) 1111" is stored as 05911111
    // with type 0; with no --group, the customer lands in -999.
    CliRun add = CliRun::run({u"customers"_s, u"add"_s, u"--name"_s, u"O'Brien 50%"_s, u"--sex"_s, u"1"_s,
                              u"--tel"_s, u"139-1234-5678"_s, u"--tel"_s, u"(0591) 1111"_s},
                             home);
    QCOMPARE(add.exitCode, 0);
    QCOMPARE(add.out, u"1\n"_s);
    QCOMPARE(fx.scalar(u"select group_id || '|' || sex from cust_info where cust_id = 1"_s).toString(),
             u"-999|1"_s);
    QCOMPARE(
            fx.count(
                    u"select count(*) from cust_phone where cust_id = 1 and Tel = '05911111' and type = 0"_s),
            1);
    // A blank name is stored as 新客户, as the --all listing shows.
    QCOMPARE(CliRun::run({u"customers"_s, u"add"_s, u"--name"_s, u" "_s}, home).out, u"2\n"_s);
    // Points a file row at an existing system file so the delete can be shown to remove the row
    // but leave the file on disk.
    fx.exec(u"insert into cust_files(file_id, cust_id, file_path) values(1, 1, '/etc/hostname')"_s);

    // % is matched literally, and the numbers are joined by commas in the third column.
    QCOMPARE(CliRun::run({u"customers"_s, u"search"_s, u"--name"_s, u"50%"_s}, home).out,
             u"1\tO'Brien 50%\t13912345678,05911111\n"_s);
    // _ and % are not wildcards, so "5_%" finds nothing.
    QCOMPARE(CliRun::run({u"customers"_s, u"search"_s, u"--name"_s, u"5_%"_s}, home).out, QString());
    // Both criteria must match the same customer, and the name match ignores ASCII case.
    QCOMPARE(CliRun::run({u"customers"_s, u"search"_s, u"--tel"_s, u"1111"_s, u"--name"_s, u"o'b"_s}, home)
                     .out,
             u"1\tO'Brien 50%\t13912345678,05911111\n"_s);
    // --all lists newest first and includes customers without numbers; no criteria at all lists
    // oldest first.
    QCOMPARE(CliRun::run({u"customers"_s, u"search"_s, u"--all"_s}, home).out,
             u"2\t新客户\t\n1\tO'Brien 50%\t13912345678,05911111\n"_s);
    QCOMPARE(CliRun::run({u"customers"_s, u"search"_s}, home).out,
             u"1\tO'Brien 50%\t13912345678,05911111\n2\t新客户\t\n"_s);

    // One unknown id fails the whole delete with code 1, and customer 1 stays.
    const CliRun unknown = CliRun::run({u"customers"_s, u"delete"_s, u"1"_s, u"7"_s}, home);
    QCOMPARE(unknown.exitCode, 1);
    QCOMPARE(fx.count(u"select count(*) from cust_info"_s), 2);
    const CliRun removed = CliRun::run({u"customers"_s, u"delete"_s, u"1"_s}, home);
    QCOMPARE(removed.exitCode, 0);
    QCOMPARE(removed.out, u"deleted 1\n"_s);
    // Deleting a customer also removes its phone and file rows.
    QCOMPARE(fx.count(u"select count(*) from cust_phone"_s), 0);
    QCOMPARE(fx.count(u"select count(*) from cust_files"_s), 0);
    QVERIFY(QFile::exists(u"/etc/hostname"_s));
    QCOMPARE(CliRun::run({u"customers"_s, u"search"_s, u"--tel"_s, u"1111"_s}, home).out, QString());
}

void TestCustomersCommand::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no action") << QStringList({u"customers"_s});
    QTest::newRow("unknown action") << QStringList({u"customers"_s, u"find"_s});
    QTest::newRow("search option without value") << QStringList({u"customers"_s, u"search"_s, u"--name"_s});
    QTest::newRow("add without name") << QStringList({u"customers"_s, u"add"_s, u"--sex"_s, u"0"_s});
    QTest::newRow("add with bad sex")
            << QStringList({u"customers"_s, u"add"_s, u"--name"_s, u"a"_s, u"--sex"_s, u"2"_s});
    QTest::newRow("number without digits")
            << QStringList({u"customers"_s, u"add"_s, u"--name"_s, u"a"_s, u"--tel"_s, u"abc"_s});
    QTest::newRow("delete without ids") << QStringList({u"customers"_s, u"delete"_s});
    QTest::newRow("delete with a word") << QStringList({u"customers"_s, u"delete"_s, u"x"_s});
    QTest::newRow("groups blank name") << QStringList({u"groups"_s, u"add"_s, u"  "_s});
    QTest::newRow("groups unknown") << QStringList({u"groups"_s, u"remove"_s});
}

void TestCustomersCommand::badArguments()
{
    QFETCH(QStringList, args);
    CustomerTestDatabase fx;
    const CliRun run = CliRun::run(args, fx.home().path());
    // Usage errors exit with 2, print to stderr and write nothing; only the default group remains.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(fx.count(u"select count(*) from cust_info"_s), 0);
    QCOMPARE(fx.count(u"select count(*) from cust_group"_s), 1);
}

// Every add takes its id inside its own write transaction: two processes adding at the
// same time get different ids and none of them fails.
void TestCustomersCommand::twoProcessesAddingNeverShareAnId()
{
    CustomerTestDatabase fx;
    QStringList script;
    // $1 is the program and $2 the tag; the || exit 1 stops the script at the first failed add
    // with a nonzero status.
    for (int i = 0; i < 15; ++i)
        script.append(u"\"$1\" customers add --name \"$2%1\" || exit 1"_s.arg(i));
    QList<QProcess*> processes;
    for (const QString& tag : {u"a"_s, u"b"_s}) {
        auto* process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both processes share the fixture's home and therefore one database.
        environment.insert(u"VELMORA_HOME"_s, fx.home().path());
        process->setProcessEnvironment(environment);
        // After -c, "sh" fills $0, so the program path becomes $1 and the tag $2.
        process->start(u"/bin/sh"_s, {u"-c"_s, script.join(u'\n'), u"sh"_s, CliRun::program(), tag});
        processes.append(process);
    }
    for (QProcess* process : processes) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitCode(), 0);
    }
    // Thirty rows with thirty distinct ids and a maximum of 30 means ids 1 to 30 were used with no
    // gaps and no repeats.
    QCOMPARE(fx.count(u"select count(*) from cust_info"_s), 30);
    QCOMPARE(fx.count(u"select count(distinct cust_id) from cust_info"_s), 30);
    QCOMPARE(fx.count(u"select max(cust_id) from cust_info"_s), 30);
}

QTEST_GUILESS_MAIN(TestCustomersCommand)
#include "tst_customerscommand.moc"
