#include "CliCommand.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QCommandLineParser>

namespace {

class UnscrambleCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("unscramble"); }
    QString synopsis() const override
    {
        return QStringLiteral(
                "unscramble TEXT --key product|login   print the plain text of a scrambled value");
    }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QCommandLineParser parser;
        const QCommandLineOption keyOption(QStringLiteral("key"), QString(), QStringLiteral("name"));
        parser.addOption(keyOption);
        const bool parsed = parser.parse(QStringList{name()} + args);
        const auto key = ScrambleKeys::named(parser.value(keyOption));
        if (!parsed || parser.positionalArguments().size() != 1 || !key) {
            if (!parsed)
                err << "velmora-cli unscramble: " << parser.errorText() << '\n';
            err << "usage: velmora-cli unscramble TEXT --key product|login\n";
            return 2;
        }
        const QString scrambled = parser.positionalArguments().constFirst();
        try {
            out << UnscrambleText(scrambled, *key) << '\n';
        } catch (const ScrambleConversionError&) {
            err << "velmora-cli unscramble: \"" << scrambled
                << "\" is not a scrambled value: its seed is not hexadecimal\n";
            return 1;
        }
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(UnscrambleCommand)
