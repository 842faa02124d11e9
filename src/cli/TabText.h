#pragma once

#include <QString>

// A stored text as one field of tab-separated output: backslashes, tabs and line
// breaks are written as \\, \t, \n and \r, so every record stays on one line.
inline QString tabField(const QString& text)
{
    QString field;
    field.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            field += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            field += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            field += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            field += QStringLiteral("\\r");
        else
            field += c;
    }
    return field;
}
