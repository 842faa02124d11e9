/*
 * Prints a single NUMBER reformatted by normalizeForModem or normalizeForGateway. Exactly one of
 * --modem and --gateway must be given; anything else prints usage and exits with 2.
 */
#include "CliCommand.h"
#include "util/PhoneNumbers.h"

#include <QCommandLineParser>

namespace {

class NormalizeCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("normalize"); }
    QString synopsis() const override { return QStringLiteral("normalize --modem|--gateway NUMBER"); }
    QString summary() const override
    {
        return QStringLiteral("print NUMBER as the phone or the gateway sends to it");
    }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QCommandLineParser parser;
        const QCommandLineOption modem(QStringLiteral("modem"));
        const QCommandLineOption gateway(QStringLiteral("gateway"));
        parser.addOption(modem);
        parser.addOption(gateway);
        // The command name is put first because QCommandLineParser treats the first element as the
        // program name and does not count it as a positional argument.
        const bool parsed = parser.parse(QStringList{name()} + args);
        // The equality test refuses both flags and also neither flag.
        if (!parsed || parser.positionalArguments().size() != 1
            || parser.isSet(modem) == parser.isSet(gateway)) {
            if (!parsed)
                err << "velmora-cli normalize: " << parser.errorText() << '\n';
            err << "usage: velmora-cli normalize --modem|--gateway NUMBER\n";
            return 2;
        }
        const QString number = parser.positionalArguments().constFirst();
        out << (parser.isSet(modem) ? normalizeForModem(number) : normalizeForGateway(number)) << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(NormalizeCommand)
