/*
 * Checks scrambleText and unscrambleText against fixed vectors, round trips with the shared keys,
 * malformed input, and the reverseText helper. The fixed vectors replace the random source with
 * scripted(), which returns queued values in order, so the output can be reproduced exactly. The
 * round-trip tests use the default random source instead and expect repeated scrambling to give
 * more than one form. Malformed input falls into two groups. An unreadable seed throws
 * ScrambleConversionError, while unreadable later groups give an empty string.
 */
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QSet>
#include <QTest>

namespace {

// Hands out a fixed seed first, then the filler digits in order.
ScrambleRandom scripted(QList<quint32> values)
{
    // The queue is held by a shared_ptr, so every copy of the returned callable consumes the same
    // list. A list captured by value would be copied along with the callable, and each copy would
    // start again from the first value.
    auto queue = std::make_shared<QList<quint32>>(std::move(values));
    return [queue](quint32 bound) {
        // These asserts catch a vector that asks for more values than were scripted, and a
        // scripted value that is not below the bound requested for it.
        Q_ASSERT(!queue->isEmpty());
        const quint32 v = queue->takeFirst();
        Q_ASSERT(v < bound);
        return v;
    };
}

} // namespace

class TestScramble : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Vectors worked out by hand from the byte algorithm: they pin the exact stored
    // form, including the key walk (position 0 contributes 0, the last key byte is
    // never used) and the GBK bytes of Chinese text.
    void knownVectors_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<quint32>>("random");
        QTest::addColumn<QString>("scrambled");
        QTest::newRow("empty text: seed alone, not reversed")
                << QString() << QStringLiteral("abcdef") << QList<quint32>{0x7F} << QStringLiteral("7F");
        QTest::newRow("one character: five characters, reversed")
                << QStringLiteral("x") << QStringLiteral("abcdef") << QList<quint32>{0x00, 0xE}
                << QStringLiteral("EC100");
        QTest::newRow("two characters") << QStringLiteral("A1") << QStringLiteral("abcdef")
                                        << QList<quint32>{0x10, 0x3, 0xA} << QStringLiteral("A5035301");
        QTest::newRow("GBK text, key cycle wraps")
                << QStringLiteral("中abcd") << QStringLiteral("abcdef")
                << QList<quint32>{0xFA, 0, 1, 2, 3, 4, 5} << QStringLiteral("5BC4A436E25215E05BAF");
    }
    // Each vector is read back twice, once as written and once lower-cased, so unscrambling must
    // accept hexadecimal letters in either case.
    void knownVectors()
    {
        QFETCH(QString, plain);
        QFETCH(QString, key);
        QFETCH(QList<quint32>, random);
        QFETCH(QString, scrambled);
        QCOMPARE(scrambleText(plain, key, scripted(random)), scrambled);
        QCOMPARE(unscrambleText(scrambled, key), plain);
        QCOMPARE(unscrambleText(scrambled.toLower(), key), plain);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("key");
        QTest::newRow("ascii, product key") << QStringLiteral("Velmora 2.0 Pro") << ScrambleKeys::product();
        QTest::newRow("chinese, login key") << QStringLiteral("福州市鼓楼区软件园") << ScrambleKeys::login();
        QTest::newRow("mixed with symbols")
                << QStringLiteral("用户:admin/密码=~!@#$%^&*()") << ScrambleKeys::login();
        QTest::newRow("high GBK bytes") << QStringLiteral("齄丂") << ScrambleKeys::product();
        QTest::newRow("long") << QStringLiteral("短信").repeated(300) << ScrambleKeys::product();
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        QFETCH(QString, key);
        QSet<QString> results;
        // Eight runs for each input. Every output must be at least five characters long and must
        // unscramble back to the input. The set collects the distinct outputs for the check that
        // follows.
        for (int i = 0; i < 8; ++i) {
            const QString scrambled = scrambleText(plain, key);
            QVERIFY(scrambled.size() >= 5);
            QCOMPARE(unscrambleText(scrambled, key), plain);
            results.insert(scrambled);
        }
        // Random seed and filler digits: repeated scrambling does not give one fixed form.
        QVERIFY(results.size() > 1);
    }

    void keysHaveTheirLengths()
    {
        QCOMPARE(ScrambleKeys::product().size(), 6);
        QCOMPARE(ScrambleKeys::login().size(), 9);
        // named() maps the text "login" to the same key as login(), and gives a false value for a
        // name it does not know.
        QCOMPARE(ScrambleKeys::named(QStringLiteral("login")), ScrambleKeys::login());
        QVERIFY(!ScrambleKeys::named(QStringLiteral("other")));
    }

    void wrongKeyDoesNotGiveThePlainText()
    {
        const QString scrambled = scrambleText(QStringLiteral("secret"), ScrambleKeys::product());
        // Only inequality is required: the wrong key may give any other text, including an empty
        // one.
        QVERIFY(unscrambleText(scrambled, ScrambleKeys::login()) != QStringLiteral("secret"));
    }

    void unreadableGroupsGiveEmptyText_data()
    {
        QTest::addColumn<QString>("scrambled");
        QTest::newRow("seed alone") << QStringLiteral("3C");
        // Reversed these read "3C" then a group "ZZ1".
        QTest::newRow("group not hexadecimal") << QStringLiteral("1ZZC3");
        QTest::newRow("second group not hexadecimal") << QStringLiteral("0G5A5035301");
        QTest::newRow("seed and one stray digit") << QStringLiteral("1C3");
    }
    // An empty result, not an exception. Compare unreadableSeedIsAConversionError below, where the
    // same kind of flaw in the seed throws instead.
    void unreadableGroupsGiveEmptyText()
    {
        QFETCH(QString, scrambled);
        QCOMPARE(unscrambleText(scrambled, QStringLiteral("abcdef")), QString());
    }

    void unreadableSeedIsAConversionError_data()
    {
        QTest::addColumn<QString>("scrambled");
        QTest::newRow("empty") << QString();
        QTest::newRow("one digit") << QStringLiteral("A");
        QTest::newRow("two non-hex") << QStringLiteral("XY");
        // Only the seed, read after the reversal, decides: here it is "1G".
        QTest::newRow("seed after reversal") << QStringLiteral("A5035G1");
        QTest::newRow("blank in seed") << QStringLiteral("A50353 ");
    }
    void unreadableSeedIsAConversionError()
    {
        QFETCH(QString, scrambled);
        // The check passes only if the call throws ScrambleConversionError; returning normally,
        // even with an empty string, fails it.
        QVERIFY_THROWS_EXCEPTION(ScrambleConversionError,
                                 unscrambleText(scrambled, QStringLiteral("abcdef")));
    }

    void reverseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reversed");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("ascii") << QStringLiteral("abc1") << QStringLiteral("1cba");
        QTest::newRow("chinese") << QStringLiteral("短信猫") << QStringLiteral("猫信短");
        // The surrogate pair counts as one character, so reversal moves it as a whole instead of
        // splitting it into two invalid halves.
        QTest::newRow("surrogate pair stays whole") << QStringLiteral("a𠀋b") << QStringLiteral("b𠀋a");
    }
    void reverseText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reversed);
        // The global-scope prefix is needed because the test slot of the same name hides the free
        // function inside the class.
        QCOMPARE(::reverseText(text), reversed);
    }
};

QTEST_GUILESS_MAIN(TestScramble)
#include "tst_scramble.moc"
