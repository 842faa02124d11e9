/*
 * Turns one reply's bytes into an XmlNode tree. A stack of open elements is pushed on each start
 * tag and popped into its parent, or into the root, on each end tag. Parsing throws SoapError at
 * the first DTD, entity reference, depth, count or length limit, or XML error, so a caller only
 * ever gets a complete tree. The lookup helpers search only an element's direct children, matching
 * the local name and ignoring the namespace.
 */
#include "XmlNode.h"

#include "SoapError.h"
#include "SoapNumbers.h"

#include <QXmlStreamReader>

namespace {

[[noreturn]] void malformed(const QString& why)
{
    throw SoapError(SoapError::Kind::MalformedXml, QStringLiteral("服务器的应答不是有效的 XML：%1").arg(why));
}

[[noreturn]] void overLimit(const QString& why)
{
    throw SoapError(SoapError::Kind::OverLimit, QStringLiteral("服务器的应答超出限制，已拒绝：%1").arg(why));
}

} // namespace

XmlNode XmlNode::parse(const QByteArray& xml)
{
    // A reader of its own for every reply: a reused one kept namespace state of the
    // previous reply and read it after it was freed.
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(true);
    // With DTDs refused below, no entity may expand to any characters either.
    reader.setEntityExpansionLimit(0);
    reader.addData(xml);

    XmlNode root;
    QList<XmlNode> stack;
    bool haveRoot = false;
    // Counts elements plus attributes over the whole reply, not per element.
    qsizetype items = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw SoapError(SoapError::Kind::Dtd, QStringLiteral("服务器的应答含有 DTD 或实体声明，已拒绝"));
        case QXmlStreamReader::EntityReference:
            throw SoapError(SoapError::Kind::Dtd, QStringLiteral("服务器的应答含有未声明的实体引用，已拒绝"));
        case QXmlStreamReader::StartElement: {
            // A start tag after the root has closed is a second root element.
            if (haveRoot && stack.isEmpty())
                malformed(QStringLiteral("多个根元素"));
            // stack.size() is the number of open ancestors. With 32 open, a 33rd nested element
            // throws.
            if (stack.size() >= maxDepth)
                overLimit(QStringLiteral("元素嵌套超过 %1 层").arg(maxDepth));
            const QXmlStreamAttributes attributes = reader.attributes();
            // An element with three attributes adds 4 to the count.
            items += 1 + attributes.size();
            if (items > maxItems)
                overLimit(QStringLiteral("元素和属性超过 %1 个").arg(maxItems));
            XmlNode node;
            node.name = reader.name().toString();
            node.namespaceUri = reader.namespaceUri().toString();
            // Copied one by one: a copy of the reader's list would keep the reader's
            // whole buffer alive in every node (1.8 KB per element, even without
            // attributes).
            if (!attributes.isEmpty()) {
                node.attributes.reserve(attributes.size());
                for (const QXmlStreamAttribute& attribute : attributes) {
                    if (attribute.value().size() > maxTextLength)
                        overLimit(QStringLiteral("属性 %1 的值超过 %2 个字符")
                                          .arg(attribute.name().toString())
                                          .arg(maxTextLength));
                    node.attributes.append(attribute);
                }
            }
            stack.append(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement: {
            // The reader reports any unmatched end tag as an error, so an open element is always
            // here to take. Children keep document order.
            XmlNode done = stack.takeLast();
            if (stack.isEmpty()) {
                root = std::move(done);
                haveRoot = true;
            } else {
                stack.last().children.append(std::move(done));
            }
            break;
        }
        // Text outside the root, such as before or after it, is not stored.
        case QXmlStreamReader::Characters: {
            if (stack.isEmpty())
                break;
            XmlNode& current = stack.last();
            // Blanks between child elements are layout, not a value anyone reads.
            if (reader.isWhitespace() && !current.children.isEmpty())
                break;
            // Text can arrive in several Characters events (for example around CDATA or entity
            // boundaries), so the limit is checked on the running total. Text of 65 000 plus a
            // 600-character chunk gives 65 600, which is over 65 536 and throws.
            if (current.text.size() + reader.text().size() > maxTextLength)
                overLimit(
                        QStringLiteral("元素 %1 的文字超过 %2 个字符").arg(current.name).arg(maxTextLength));
            current.text += reader.text();
            break;
        }
        default:
            break;
        }
    }
    // A syntax error or truncated input ends the loop with hasError() set, and is turned into
    // MalformedXml here.
    if (reader.hasError())
        malformed(reader.errorString());
    if (!haveRoot)
        malformed(QStringLiteral("没有根元素"));
    return root;
}

// Linear search. The pointer stays valid while this node and its children list are unchanged.
const XmlNode* XmlNode::child(const QString& localName) const
{
    for (const XmlNode& c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

const XmlNode& XmlNode::required(const QString& localName) const
{
    const XmlNode* c = child(localName);
    if (!c)
        malformed(QStringLiteral("缺少元素 %1").arg(localName));
    return *c;
}

QString XmlNode::childText(const QString& localName) const
{
    const XmlNode* c = child(localName);
    return c ? c->text : QString();
}

// A missing child throws MalformedXml through required() before any conversion is tried.
int XmlNode::childInt(const QString& localName) const
{
    return SoapNumbers::toInt(required(localName).text, localName);
}

// The pointers point into children and share its lifetime.
QList<const XmlNode*> XmlNode::all(const QString& localName) const
{
    QList<const XmlNode*> found;
    for (const XmlNode& c : children)
        if (c.name == localName)
            found.append(&c);
    return found;
}
