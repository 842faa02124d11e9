#include "CliCommand.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QCommandLineParser>

namespace {

class ScrambleCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("scramble"); }
    QString synopsis() const override
    {
        return QStringLiteral("scramble TEXT --key product|login     print TEXT scrambled for conf.ini");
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
                err << "velmora-cli scramble: " << parser.errorText() << '\n';
            err << "usage: velmora-cli scramble TEXT --key product|login\n";
            return 2;
        }
        out << ScrambleText(parser.positionalArguments().constFirst(), *key) << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(ScrambleCommand)
