/*
 * Checks SmsSplitter::split and phoneText. split cleans a text, cuts it into at most the allowed
 * number of parts and puts the number on each part. phoneText caps the length of the text.
 */
#include "phone/SmsSplitter.h"

#include <QTest>

using namespace Qt::StringLiterals;

// How a queued text becomes the parts the phone sends.
class TestSmsSplitter : public QObject
{
    Q_OBJECT

    static QString text(int length)
    {
        // Cycles through a to z, so parts cut at different places have different text.
        QString t;
        for (int i = 0; i < length; ++i)
            t += QChar(u'a' + i % 26);
        return t;
    }

private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("maxParts");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<bool>("concatenated");
        // A single part holds 70 characters and a concatenated part 67. So 100 characters with two
        // parts give 67 and 33, while 200 characters with two parts keep only 134. A limit of 0
        // acts as 1, a tilde becomes a line feed and a NUL ends the text.
        QTest::newRow("short") << u"你好"_s << 1 << QStringList{u"你好"_s} << false;
        QTest::newRow("one full part") << text(70) << 1 << QStringList{text(70)} << false;
        QTest::newRow("100 characters cut to one part") << text(100) << 1 << QStringList{text(70)} << false;
        QTest::newRow("100 characters in two parts")
                << text(100) << 2 << QStringList{text(67), text(100).mid(67)} << true;
        QTest::newRow("cut to two concatenated parts")
                << text(200) << 2 << QStringList{text(67), text(134).mid(67)} << true;
        QTest::newRow("no parts allowed counts as one") << text(100) << 0 << QStringList{text(70)} << false;
        QTest::newRow("tilde is a line feed") << u"A~B"_s << 1 << QStringList{u"A\nB"_s} << false;
        QTest::newRow("NUL ends the text") << QStringLiteral("AB") + QChar(0) + QStringLiteral("CD") << 1
                                           << QStringList{u"AB"_s} << false;
    }

    void split()
    {
        QFETCH(QString, content);
        QFETCH(int, maxParts);
        QFETCH(QStringList, parts);
        QFETCH(bool, concatenated);
        const SmsMultiPart sms = SmsSplitter::split(content, maxParts, QStringLiteral("13912345678"));
        QStringList texts;
        for (const SmsMessage& part : sms.parts) {
            texts.append(part.text);
            QCOMPARE(part.number, QStringLiteral("13912345678"));
            // Header type 1 is expected for exactly the unconcatenated parts.
            QCOMPARE(part.header.type != 1, concatenated);
        }
        QCOMPARE(texts, parts);
    }

    void longestContentStopsAt5000Characters()
    {
        // The cap is 5000 characters, but 20 parts of 67 keep only the first 1340.
        QCOMPARE(SmsSplitter::phoneText(text(6000)).size(), 5000);
        const SmsMultiPart sms = SmsSplitter::split(text(6000), 20);
        QCOMPARE(sms.count(), 20);
        QString joined;
        for (const SmsMessage& part : sms.parts)
            joined += part.text;
        QCOMPARE(joined, text(20 * 67));
    }
};

QTEST_GUILESS_MAIN(TestSmsSplitter)
#include "tst_smssplitter.moc"
