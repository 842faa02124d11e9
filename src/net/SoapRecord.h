#pragma once

#include "SoapError.h"
#include "XmlNode.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <tuple>

// Reading the record types of a reply from one table per record. A proxy specialises
// SoapRecord<T> with fields(): a tuple of soapField(name, &T::member) in wire order;
// arrays also name their item element and may set maxItems. Text members take the
// element's text (empty when it is missing, a null string in ASMX); int members must
// hold a number.
template <typename T>
struct SoapRecord;

template <typename Record, typename Member>
struct SoapField
{
    QStringView name;
    Member Record::*member;
};

template <typename Record, typename Member>
SoapField<Record, Member> soapField(QStringView name, Member Record::*member)
{
    return {name, member};
}

namespace SoapRecordDetail {

inline void read(const XmlNode& node, QStringView name, QString& value)
{
    value = node.childText(name.toString());
}

inline void read(const XmlNode& node, QStringView name, int& value)
{
    value = node.childInt(name.toString());
}

} // namespace SoapRecordDetail

template <typename T>
T readSoapRecord(const XmlNode& node)
{
    T record;
    std::apply(
            [&](const auto&... field) {
                (SoapRecordDetail::read(node, field.name, record.*(field.member)), ...);
            },
            SoapRecord<T>::fields());
    return record;
}

// The most items an array reply may hold unless its record says otherwise: more than a
// billing log of a busy month, far fewer than a hostile reply would send.
inline constexpr qsizetype defaultSoapArrayMaxItems = 10000;

template <typename T>
constexpr qsizetype soapArrayMaxItems()
{
    if constexpr (requires { SoapRecord<T>::maxItems; })
        return SoapRecord<T>::maxItems;
    else
        return defaultSoapArrayMaxItems;
}

// A missing array is an empty one: ASMX leaves out a null result. An array past its
// limit is refused whole, so the caller stores none of it.
template <typename T>
QList<T> readSoapArray(const std::optional<XmlNode>& result)
{
    QList<T> items;
    if (!result)
        return items;
    const QString element = SoapRecord<T>::element.toString();
    const QList<const XmlNode*> found = result->all(element);
    if (found.size() > soapArrayMaxItems<T>())
        throw SoapError(SoapError::Kind::OverLimit,
                        QStringLiteral("服务器的应答超出限制，已拒绝：%1 记录有 %2 条，多于 %3 条")
                                .arg(element)
                                .arg(found.size())
                                .arg(soapArrayMaxItems<T>()));
    items.reserve(found.size());
    for (const XmlNode* item : found)
        items.append(readSoapRecord<T>(*item));
    return items;
}
