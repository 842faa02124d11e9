/*
 * Implements the scramble command. KeyedTextArguments parses the text and the key choice, the text
 * is checked against the GBK code page, and the result of scrambleText is printed on a line of its
 * own. Bad arguments give exit code 2; text that GBK cannot hold gives 1 and prints nothing to
 * out.
 */
#include "CliCommand.h"
#include "KeyedTextArguments.h"
#include "util/Scramble.h"
#include "util/TextCodec.h"

namespace {

class ScrambleCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("scramble"); }
    QString synopsis() const override { return QStringLiteral("scramble TEXT --key product|login"); }
    QString summary() const override { return QStringLiteral("print TEXT scrambled for conf.ini"); }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        const auto arguments = KeyedTextArguments::parse(name(), args, err);
        if (!arguments)
            return 2;
        // conf.ini keeps values as GBK bytes; a character GBK lacks would come back as "?".
        if (!TextCodec::isGbkText(arguments->text)) {
            err << "velmora-cli scramble: the text holds characters that the GBK code page cannot store\n";
            return 1;
        }
        out << scrambleText(arguments->text, arguments->key) << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(ScrambleCommand)
