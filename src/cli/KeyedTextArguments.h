#pragma once

#include "util/ScrambleKeys.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

// The arguments of the two scrambling commands: one TEXT and --key product|login.
struct KeyedTextArguments
{
    QString text;
    QString key;

    // Reports bad arguments with the command's usage on err and gives nothing back.
    static std::optional<KeyedTextArguments> parse(const QString& command, const QStringList& args,
                                                   QTextStream& err)
    {
        QCommandLineParser parser;
        const QCommandLineOption keyOption(QStringLiteral("key"), QString(), QStringLiteral("name"));
        parser.addOption(keyOption);
        const bool parsed = parser.parse(QStringList{command} + args);
        const std::optional<QString> key = ScrambleKeys::named(parser.value(keyOption));
        if (!parsed || parser.positionalArguments().size() != 1 || !key) {
            if (!parsed)
                err << "velmora-cli " << command << ": " << parser.errorText() << '\n';
            err << "usage: velmora-cli " << command << " TEXT --key product|login\n";
            return std::nullopt;
        }
        return KeyedTextArguments{parser.positionalArguments().constFirst(), *key};
    }
};
