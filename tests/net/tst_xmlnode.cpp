/*
 * Checks XmlNode::parse in two ways. First, a fixed sequence of stored replies is read twice on
 * one thread, and each reply must either parse to a named root or be refused as malformed XML.
 * Second, a data-driven table probes each size limit (nesting depth, element and attribute count,
 * and text and attribute value length) just at and just past its bound. Every refusal must come as
 * a SoapError of kind OverLimit whose message names the exceeded part.
 */
#include "net/SoapError.h"
#include "net/XmlNode.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString dataDir(const QString& name)
{
    // Data files are found under VELMORA_SOURCE_DIR, not relative to the working directory.
    return qEnvironmentVariable("VELMORA_SOURCE_DIR") + u"/tests/net/data/"_s + name;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing data file stops the whole run rather than failing one check.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

class TestXmlNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replySequenceLeavesNoStateBehind();
    void limits_data();
    void limits();
};

void TestXmlNode::replySequenceLeavesNoStateBehind()
{
    // These replies, read in this order on one thread, once made the reader look up
    // namespaces that an earlier reply had declared and freed.
    const QDir dir(dataDir(u"reply-sequence"_s));
    // Sorting by name fixes the reading order that the sequence depends on.
    const QStringList files = dir.entryList({u"*.xml"_s}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 7);
    // The second round rereads every reply after all earlier ones have been parsed and released.
    for (int round = 0; round < 2; ++round) {
        for (const QString& file : files) {
            try {
                const XmlNode root = XmlNode::parse(readFile(dir.filePath(file)));
                QVERIFY(!root.name.isEmpty());
            } catch (const SoapError& e) {
                // Malformed replies are allowed; any other SoapError kind fails the comparison.
                QCOMPARE(e.kind(), SoapError::Kind::MalformedXml);
            }
        }
    }
}

Q_DECLARE_METATYPE(SoapError::Kind)

namespace {

// Reserves the final size up front, then appends part the given number of times.
QByteArray repeated(const QByteArray& part, qsizetype times)
{
    QByteArray out;
    out.reserve(part.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        out += part;
    return out;
}

QByteArray nested(int depth)
{
    // depth opening tags followed by depth closing tags, so the deepest element sits depth levels
    // down.
    return repeated("<a>", depth) + repeated("</a>", depth);
}

QByteArray withText(qsizetype length)
{
    return "<r><f>" + QByteArray(length, 'x') + "</f></r>";
}

} // namespace

void TestXmlNode::limits_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("accepted");
    // An empty name matches any message, so accepted rows check nothing here.
    QTest::addColumn<QString>("named"); // what the refusal's message names

    constexpr int depth = XmlNode::maxDepth;
    constexpr int items = XmlNode::maxItems;
    constexpr int text = XmlNode::maxTextLength;
    QTest::newRow("nesting at the limit") << nested(depth) << true << QString();
    QTest::newRow("nesting past the limit") << nested(depth + 1) << false << u"嵌套"_s;
    // items - 1 children plus the root element make exactly maxItems elements; items children make
    // one too many.
    QTest::newRow("elements at the limit")
            << "<r>" + repeated("<a/>", items - 1) + "</r>" << true << QString();
    QTest::newRow("elements past the limit")
            << "<r>" + repeated("<a/>", items) + "</r>" << false << u"元素"_s;
    QTest::newRow("attributes count as items")
            << "<r>" + repeated("<a b='1'/>", items / 2) + "</r>" << false << u"属性"_s;
    QTest::newRow("text at the limit") << withText(text) << true << QString();
    QTest::newRow("text past the limit") << withText(text + 1) << false << u"f"_s;
    QTest::newRow("text past the limit in pieces")
            << "<r><f>" + repeated("x&amp;<![CDATA[y]]>", text / 3 + 1) + "</f></r>" << false << u"f"_s;
    QTest::newRow("attribute value past the limit")
            << "<r><f v='" + QByteArray(text + 1, 'x') + "'/></r>" << false << u"v"_s;
    // A long, indented list is not one long text.
    QTest::newRow("blanks between many children")
            << "<r>" + repeated("\n                <a>1</a>", 20000) + "\n</r>" << true << QString();
}

void TestXmlNode::limits()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, accepted);
    QFETCH(QString, named);

    try {
        const XmlNode root = XmlNode::parse(xml);
        // Reaching this line for a row marked not accepted means parse took an over-limit reply.
        QVERIFY2(accepted, "an over-limit reply was read");
    } catch (const SoapError& e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        QCOMPARE(e.kind(), SoapError::Kind::OverLimit);
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        // Every over-limit message carries the common over-limit phrase in addition to the name of
        // the exceeded part.
        QVERIFY2(e.message().contains(u"超出限制"_s), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestXmlNode)
#include "tst_xmlnode.moc"
