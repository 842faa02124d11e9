#pragma once

#include <QString>

// What a tele-service window (or the command line) tells the user after a step of its
// logic: the kind of box, its caption and its text.
struct TeleMessage
{
    enum class Icon { Information, Warning, Error };

    Icon icon = Icon::Information;
    QString caption;
    QString text;

    static TeleMessage information(const QString& text) { return {Icon::Information, notice(), text}; }
    static TeleMessage warning(const QString& text) { return {Icon::Warning, notice(), text}; }
    static TeleMessage error(const QString& text) { return {Icon::Error, system(), text}; }

private:
    static QString notice() { return QStringLiteral("提示"); }
    static QString system() { return QStringLiteral("系统提示："); }
};
