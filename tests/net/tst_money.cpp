/*
 * Checks Money::yuanText, which turns an amount in hundredths of a yuan into display text. Each
 * data row is checked through both overloads, the one taking text and the one taking a number.
 * Text that is not a whole number must throw a SoapError of kind BadNumber.
 */
#include "net/Money.h"
#include "net/SoapError.h"

#include <QTest>

class TestMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yuan_data();
    void yuan();
    void textThatIsNotANumber();
};

void TestMoney::yuan_data()
{
    QTest::addColumn<QString>("hundredths");
    QTest::addColumn<QString>("shown");
    // Trailing fractional zeros and a bare decimal point are dropped, so 1050 shows as 10.5 and
    // 1000 as 10. Amounts under one yuan keep a leading zero: 5 shows as 0.05.
    QTest::newRow("1575") << QStringLiteral("1575") << QStringLiteral("15.75");
    QTest::newRow("1050 drops the trailing zero") << QStringLiteral("1050") << QStringLiteral("10.5");
    QTest::newRow("1000 whole") << QStringLiteral("1000") << QStringLiteral("10");
    QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("5 cents") << QStringLiteral("5") << QStringLiteral("0.05");
    QTest::newRow("10 cents exact") << QStringLiteral("10") << QStringLiteral("0.1");
    QTest::newRow("negative") << QStringLiteral("-125") << QStringLiteral("-1.25");
    // Blanks around the text are accepted by the text overload.
    QTest::newRow("blanks") << QStringLiteral(" 1575 ") << QStringLiteral("15.75");
}

void TestMoney::yuan()
{
    QFETCH(QString, hundredths);
    QFETCH(QString, shown);
    QCOMPARE(Money::yuanText(hundredths), shown);
    // The numeric overload is given the trimmed text, parsed to a number, so both overloads must
    // give the same text for every row, the padded one included.
    QCOMPARE(Money::yuanText(hundredths.trimmed().toLongLong()), shown);
}

void TestMoney::textThatIsNotANumber()
{
    // Each of these must throw: an empty string, a decimal and letters. Reaching QFAIL means the
    // call returned a value instead of throwing, and the failure names the offending text.
    for (const QString& text : {QStringLiteral(""), QStringLiteral("12.5"), QStringLiteral("abc")}) {
        try {
            Money::yuanText(text);
            QFAIL(qPrintable(text));
        } catch (const SoapError& e) {
            QCOMPARE(e.kind(), SoapError::Kind::BadNumber);
        }
    }
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
