#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

// A read-only element tree of a reply, built by a reader that refuses what a service
// reply never needs: a DTD, entity declarations, and more than any real reply builds
// (the limits below), so a hostile reply within the byte cap cannot eat the memory.
class XmlNode
{
public:
    QString name;         // local name
    QString namespaceUri; // resolved namespace
    QXmlStreamAttributes attributes;
    QString text; // the element's own character data
    QList<XmlNode> children;

    // Throws SoapError (MalformedXml, Dtd, OverLimit).
    static XmlNode parse(const QByteArray& xml);

    // First child element with the local name; nullptr when there is none.
    const XmlNode* child(const QString& localName) const;
    // Like child(), but a missing element throws MalformedXml naming it.
    const XmlNode& required(const QString& localName) const;
    // Text of the child element, empty when it is missing (a null string in ASMX).
    QString childText(const QString& localName) const;
    // Child's text as a 32-bit integer; missing or not a number throws.
    int childInt(const QString& localName) const;
    // Every child element with the local name, in order.
    QList<const XmlNode*> all(const QString& localName) const;

    // A reply nests six or seven deep.
    static constexpr int maxDepth = 32;
    // Elements and attributes together: room for the largest array reply (ten thousand
    // records of ten fields) and its envelope.
    static constexpr qsizetype maxItems = 200000;
    // Characters of one element's text or one attribute's value; an SMS of 255 parts
    // is under 18 000.
    static constexpr qsizetype maxTextLength = 65536;
};
