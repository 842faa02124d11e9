/*
 * Turns a stored extended-field type code and text value into the editor kind and typed value that
 * a property row shows, and turns a typed value back into stored text. The parsers fall back
 * rather than fail: numbers fall back to 0, dates to today, and unknown booleans to a null value.
 */
#include "ExtendedFieldRow.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace {

double readNumber(const QString& text)
{
    bool ok = false;
    double v = text.toDouble(&ok);
    // Falling back to the system locale lets text such as "3,5" read in a locale that uses a
    // decimal comma. Text neither parse accepts becomes 0.
    if (!ok)
        v = QLocale::system().toDouble(text, &ok);
    return ok ? v : 0.0;
}

QDate readDate(const QString& text)
{
    // Each date format is tried with no time, then with hours, minutes and seconds, then with
    // hours and minutes only. A slash-separated date followed by hours and minutes therefore
    // matches yyyy/M/d with the " H:m" suffix.
    static const QStringList dateFormats{QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"),
                                         QStringLiteral("yyyy.M.d"), QStringLiteral("yyyyMMdd")};
    static const QStringList timeSuffixes{QString(), QStringLiteral(" H:m:s"), QStringLiteral(" H:m")};
    for (const QString& date : dateFormats) {
        for (const QString& time : timeSuffixes) {
            const QDateTime dt = QDateTime::fromString(text, date + time);
            if (dt.isValid())
                return dt.date();
        }
    }
    // ISO text is the last try. An invalid result here makes the caller use today.
    return QDate::fromString(text, Qt::ISODate);
}

QVariant readBool(const QString& text)
{
    // Lowercasing makes the English words match in any case, and -1 also counts as true. Text
    // found in neither list gives a null QVariant.
    const QString t = text.toLower();
    static const QStringList yes{QStringLiteral("true"), QStringLiteral("1"),  QStringLiteral("-1"),
                                 QStringLiteral("yes"),  QStringLiteral("是"), QStringLiteral("真")};
    static const QStringList no{QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("no"),
                                QStringLiteral("否"), QStringLiteral("假")};
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return {};
}

} // namespace

ExtendedFieldRow extendedFieldRowFor(const QString& valueType, const QString& value, const QDate& today)
{
    const QString v = value.trimmed();
    bool ok = false;
    int type = valueType.trimmed().toInt(&ok);
    // Codes outside 1 to 6, unreadable codes and code 4, which has no case of its own, all fall
    // through to the memo editor.
    if (!ok || type < 1 || type > 6)
        type = 0;
    switch (type) {
    case 1:
    case 5:
        // Types 1 and 5 share the number editor; the third member is true only for type 5.
        return {PropertyEditorKind::Number, v.isEmpty() ? 0.0 : readNumber(v), type == 5};
    case 2: {
        const QDate d = v.isEmpty() ? QDate() : readDate(v);
        return {PropertyEditorKind::Date, d.isValid() ? d : today, true};
    }
    case 3:
        return {PropertyEditorKind::Hyperlink, v, true};
    case 6:
        return {PropertyEditorKind::CheckBox, v.isEmpty() ? QVariant() : readBool(v), true};
    default:
        return {PropertyEditorKind::Memo, v, true};
    }
}

QString extendedFieldValueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits keep binary noise out of the text, so 0.1 is written as
        // "0.1".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        // Booleans are written in capitalised English, and readBool reads them back through its
        // lowercase match.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}
