/*
 * Table-driven tests for the phone number helpers. classifyPhoneNumber maps a number to a Carrier
 * value, normalizeForModem and normalizeForGateway rewrite a number in two different ways, and
 * digitsOnly keeps only ASCII digits. Each _data function lists inputs with their expected
 * outputs, and the matching test makes one call per row.
 */
#include "util/PhoneNumbers.h"

#include <QTest>

class TestPhoneNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("carrier");
        // The carrier follows from the three digits after an optional trunk zero. 138, 187 and 170
        // give CarrierMobile; 189, 153 and 133 give CarrierTelecom; 156 and 130 give
        // CarrierUnicom.
        QTest::newRow("China Mobile 138") << QStringLiteral("13812345678") << int(CarrierMobile);
        QTest::newRow("China Mobile 138 with trunk zero")
                << QStringLiteral("013812345678") << int(CarrierMobile);
        QTest::newRow("China Mobile 187") << QStringLiteral("18712345678") << int(CarrierMobile);
        QTest::newRow("China Telecom 189") << QStringLiteral("18912345678") << int(CarrierTelecom);
        QTest::newRow("China Telecom 153 with trunk zero")
                << QStringLiteral("015312345678") << int(CarrierTelecom);
        QTest::newRow("China Unicom 156") << QStringLiteral("15612345678") << int(CarrierUnicom);
        QTest::newRow("China Unicom 130") << QStringLiteral("13012345678") << int(CarrierUnicom);
        QTest::newRow("unlisted 170 counts as mobile") << QStringLiteral("17012345678") << int(CarrierMobile);
        // Area-coded numbers, a short local number, a number starting with + and the empty string
        // all give CarrierFixedLine; a leading + is not read past to the mobile prefix.
        QTest::newRow("Beijing 010") << QStringLiteral("01062345678") << int(CarrierFixedLine);
        QTest::newRow("Fuzhou 0591") << QStringLiteral("059187654321") << int(CarrierFixedLine);
        QTest::newRow("local number without area code")
                << QStringLiteral("87654321") << int(CarrierFixedLine);
        QTest::newRow("blanks around Telecom 133") << QStringLiteral("  13312345678 ") << int(CarrierTelecom);
        QTest::newRow("international prefix is fixed line")
                << QStringLiteral("+8613812345678") << int(CarrierFixedLine);
        QTest::newRow("empty") << QString() << int(CarrierFixedLine);
    }
    void classify()
    {
        QFETCH(QString, number);
        QFETCH(int, carrier);
        // Both sides are compared as int, matching the int column the data function filled.
        QCOMPARE(int(classifyPhoneNumber(number)), carrier);
    }

    void normalizeForModem_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("normalized");
        // Only a zero before 13 or 15 is dropped here. 0188 is handled like the area-coded 0591
        // number and gets 106 in front: 018812345678 becomes 106018812345678.
        QTest::newRow("mobile with trunk zero loses it")
                << QStringLiteral("013812345678") << QStringLiteral("13812345678");
        QTest::newRow("015 loses the zero")
                << QStringLiteral("015912345678") << QStringLiteral("15912345678");
        QTest::newRow("fixed line with area code gets 106")
                << QStringLiteral("059187654321") << QStringLiteral("106059187654321");
        QTest::newRow("0188 is not recognised as mobile")
                << QStringLiteral("018812345678") << QStringLiteral("106018812345678");
        // In these rows, 00 international numbers, 7-digit numbers and 10-digit numbers starting
        // with 0 pass through unchanged; only the 12-digit area-coded rows gain 106.
        QTest::newRow("international 00 unchanged")
                << QStringLiteral("0085212345678") << QStringLiteral("0085212345678");
        QTest::newRow("seven digits unchanged") << QStringLiteral("8765432") << QStringLiteral("8765432");
        QTest::newRow("ten digits with zero unchanged")
                << QStringLiteral("0591876543") << QStringLiteral("0591876543");
        QTest::newRow("separators removed")
                << QStringLiteral("138-1234 5678") << QStringLiteral("13812345678");
        // With no digits the result is empty; QCOMPARE treats QString() and an empty string as
        // equal.
        QTest::newRow("no digits") << QStringLiteral("n/a") << QString();
    }
    void normalizeForModem()
    {
        QFETCH(QString, number);
        QFETCH(QString, normalized);
        QCOMPARE(::normalizeForModem(number), normalized);
    }

    void normalizeForGateway_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("normalized");
        // A leading 86 is removed before a mobile number, with or without + and spaces. 86013...
        // loses both the 86 and the zero, but 86018... keeps its zero because a zero before 18 is
        // not dropped.
        QTest::newRow("86 before mobile removed")
                << QStringLiteral("8613812345678") << QStringLiteral("13812345678");
        QTest::newRow("+86 with blanks")
                << QStringLiteral("+86 138 1234 5678") << QStringLiteral("13812345678");
        QTest::newRow("86 and trunk zero before 13")
                << QStringLiteral("86013812345678") << QStringLiteral("13812345678");
        QTest::newRow("86 and zero before 18 keeps the zero")
                << QStringLiteral("86018812345678") << QStringLiteral("018812345678");
        // Five digits after 86 cannot be a mobile number, so nothing is removed.
        QTest::newRow("86 and five digits unchanged")
                << QStringLiteral("8612345") << QStringLiteral("8612345");
        QTest::newRow("trunk zero before 15 removed")
                << QStringLiteral("015312345678") << QStringLiteral("15312345678");
        QTest::newRow("fixed line unchanged")
                << QStringLiteral("059187654321") << QStringLiteral("059187654321");
    }
    void normalizeForGateway()
    {
        QFETCH(QString, number);
        QFETCH(QString, normalized);
        QCOMPARE(::normalizeForGateway(number), normalized);
    }

    void digitsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        // Only ASCII 0-9 survive, in order: the area code, the number and the extension 12 join
        // into one string, and 转 is dropped.
        QTest::newRow("mixed") << QStringLiteral("Tel: (0591) 8765-4321 转 12")
                               << QStringLiteral("05918765432112");
        // QChar::isDigit would accept all four characters, but the helper keeps only the ASCII 4.
        QTest::newRow("full-width and other digits are not 0-9")
                << QStringLiteral("１２٣4") << QStringLiteral("4");
        QTest::newRow("empty") << QString() << QString();
    }
    void digitsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QCOMPARE(::digitsOnly(text), digits);
    }
};

QTEST_GUILESS_MAIN(TestPhoneNumbers)
#include "tst_phonenumbers.moc"
