#include "XmlNode.h"

#include "SoapError.h"
#include "SoapNumbers.h"

#include <QXmlStreamReader>

namespace {

[[noreturn]] void malformed(const QString& why)
{
    throw SoapError(SoapError::Kind::MalformedXml, QStringLiteral("服务器的应答不是有效的 XML：%1").arg(why));
}

} // namespace

XmlNode XmlNode::parse(const QByteArray& xml)
{
    // Setting up a reader costs more than reading a short reply, so each thread keeps one.
    thread_local QXmlStreamReader reader;
    reader.clear();
    reader.setNamespaceProcessing(true);
    reader.setEntityExpansionLimit(0);
    reader.addData(xml);

    XmlNode root;
    QList<XmlNode> stack;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw SoapError(SoapError::Kind::Dtd, QStringLiteral("服务器的应答含有 DTD 或实体声明，已拒绝"));
        case QXmlStreamReader::EntityReference:
            throw SoapError(SoapError::Kind::Dtd, QStringLiteral("服务器的应答含有未声明的实体引用，已拒绝"));
        case QXmlStreamReader::StartElement: {
            if (haveRoot && stack.isEmpty())
                malformed(QStringLiteral("多个根元素"));
            if (stack.size() >= maxDepth)
                malformed(QStringLiteral("元素嵌套过深"));
            XmlNode node;
            node.name = reader.name().toString();
            node.namespaceUri = reader.namespaceUri().toString();
            node.attributes = reader.attributes();
            stack.append(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement: {
            XmlNode done = stack.takeLast();
            if (stack.isEmpty()) {
                root = std::move(done);
                haveRoot = true;
            } else {
                stack.last().children.append(std::move(done));
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty())
                stack.last().text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        malformed(reader.errorString());
    if (!haveRoot)
        malformed(QStringLiteral("没有根元素"));
    return root;
}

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

int XmlNode::childInt(const QString& localName) const
{
    return SoapNumbers::toInt(required(localName).text, localName);
}

QList<const XmlNode*> XmlNode::all(const QString& localName) const
{
    QList<const XmlNode*> found;
    for (const XmlNode& c : children)
        if (c.name == localName)
            found.append(&c);
    return found;
}
