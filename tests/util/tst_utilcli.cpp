/*
 * Runs the command-line program as a separate process through CliRun for each case. It checks the
 * exit code, the standard output, and whether anything was written to standard error. The data
 * rows use exit code 0 for success, 1 for input the command cannot handle (a bad seed, or text
 * outside GBK) and 2 for usage errors. The round-trip test scrambles text through the program and
 * reads the result back both with the library and with the program, so both must agree on the
 * stored form.
 */
#include "CliRun.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the built velmora-cli for the scrambling and phone-number commands.
class TestUtilCli : public QObject
{
    Q_OBJECT

private:
    static CliRun run(const QStringList& args)
    {
        // The commands need no program home; a fresh one keeps a stray write harmless.
        QTemporaryDir home;
        // The temporary directory and its contents are removed when this function returns.
        return CliRun::run(args, home.path(), 30000);
    }

private Q_SLOTS:
    void commands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        // Blanks before and after the number are accepted.
        QTest::newRow("classify telecom") << QStringList{u"classify"_s, u" 13312345678 "_s} << 0
                                          << QStringLiteral("1 CarrierTelecom\n");
        QTest::newRow("classify fixed line") << QStringList{u"classify"_s, u"01062345678"_s} << 0
                                             << QStringLiteral("3 CarrierFixedLine\n");
        // After "--", the leading dash is read as part of the number rather than as an option.
        QTest::newRow("classify after --") << QStringList{u"classify"_s, u"--"_s, u"-13812345678"_s} << 0
                                           << QStringLiteral("3 CarrierFixedLine\n");
        QTest::newRow("normalize modem") << QStringList{u"normalize"_s, u"--modem"_s, u"059187654321"_s} << 0
                                         << QStringLiteral("106059187654321\n");
        QTest::newRow("normalize gateway")
                << QStringList{u"normalize"_s, u"--gateway"_s, u"+86 138-1234-5678"_s} << 0
                << QStringLiteral("13812345678\n");
        // The expected plain text is the readable output the program must print for this stored
        // value with the login key.
        QTest::newRow("unscramble known value")
                << QStringList{u"unscramble"_s, u"6EC51F48E3992E31A7A5"_s, u"--key"_s, u"login"_s} << 0
                << QStringLiteral("管理员\n");
        QTest::newRow("unscramble bad seed")
                << QStringList{u"unscramble"_s, u"ZZ"_s, u"--key"_s, u"product"_s} << 1 << QString();
        QTest::newRow("classify without number") << QStringList{u"classify"_s} << 2 << QString();
        QTest::newRow("classify unknown option")
                << QStringList{u"classify"_s, u"-x"_s, u"138"_s} << 2 << QString();
        QTest::newRow("normalize needs one mode")
                << QStringList{u"normalize"_s, u"--modem"_s, u"--gateway"_s, u"138"_s} << 2 << QString();
        QTest::newRow("normalize without mode") << QStringList{u"normalize"_s, u"138"_s} << 2 << QString();
        QTest::newRow("scramble unknown key")
                << QStringList{u"scramble"_s, u"x"_s, u"--key"_s, u"admin"_s} << 2 << QString();
        QTest::newRow("scramble without key") << QStringList{u"scramble"_s, u"x"_s} << 2 << QString();
        QTest::newRow("scramble text outside GBK")
                << QStringList{u"scramble"_s, QStringLiteral("微笑😀"), u"--key"_s, u"product"_s} << 1
                << QString();
    }
    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        const CliRun r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out, out);
        // Standard error must be empty exactly when the command succeeds. Failing runs must also
        // print nothing on standard output, as every failing row expects an empty out.
        QCOMPARE(r.err.isEmpty(), exitCode == 0);
    }

    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");
        QTest::newRow("product") << QStringLiteral("product") << ScrambleKeys::product()
                                 << QStringLiteral("福州维莫拉-2024");
        QTest::newRow("login, text beginning with a dash")
                << QStringLiteral("login") << ScrambleKeys::login() << QStringLiteral("-密码 ");
    }
    void scrambleRoundTrip()
    {
        QFETCH(QString, keyName);
        QFETCH(QString, key);
        QFETCH(QString, plain);
        const QString dashes = QStringLiteral("--");
        const QString keyOption = QStringLiteral("--key");
        // Both options come before "--", so a text that begins with a dash, like the second data
        // row, is taken as text and not as an option.
        const CliRun scrambled = run({QStringLiteral("scramble"), keyOption, keyName, dashes, plain});
        QCOMPARE(scrambled.exitCode, 0);
        // trimmed() removes the newline the program prints after the value.
        const QString value = scrambled.out.trimmed();
        QCOMPARE(unscrambleText(value, key), plain);
        const CliRun back = run({QStringLiteral("unscramble"), keyOption, keyName, dashes, value});
        QCOMPARE(back.exitCode, 0);
        // The program's output must match the text exactly, trailing blank included, followed by
        // one newline.
        QCOMPARE(back.out, plain + QLatin1Char('\n'));
    }
};

QTEST_GUILESS_MAIN(TestUtilCli)
#include "tst_utilcli.moc"
