/*
 * Implements the unscramble command: the same keyed-argument parsing as scramble, then
 * unscrambleText with the chosen key. A ScrambleConversionError becomes exit code 1, and the error
 * message quotes the offending input. Bad arguments give exit code 2.
 */
#include "CliCommand.h"
#include "KeyedTextArguments.h"
#include "util/Scramble.h"

namespace {

class UnscrambleCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("unscramble"); }
    QString synopsis() const override { return QStringLiteral("unscramble TEXT --key product|login"); }
    QString summary() const override { return QStringLiteral("print the plain text of a scrambled value"); }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        const auto arguments = KeyedTextArguments::parse(name(), args, err);
        if (!arguments)
            return 2;
        const QString& scrambled = arguments->text;
        try {
            out << unscrambleText(scrambled, arguments->key) << '\n';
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
