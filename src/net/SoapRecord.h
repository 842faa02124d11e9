#pragma once

#include "XmlNode.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <tuple>

// Reading the record types of a reply from one table per record. A proxy specialises
// SoapRecord<T> with fields(): a tuple of soapField(name, &T::member) in wire order;
// arrays also name their item element. Text members take the element's text (empty
// when it is missing, a null string in ASMX); int members must hold a number.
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

// A missing array is an empty one: ASMX leaves out a null result.
template <typename T>
QList<T> readSoapArray(const std::optional<XmlNode>& result)
{
    QList<T> items;
    if (result)
        for (const XmlNode* item : result->all(SoapRecord<T>::element.toString()))
            items.append(readSoapRecord<T>(*item));
    return items;
}
