/*
 * Registers the classify sub-command, which accepts exactly one positional NUMBER, classifies it
 * with classifyPhoneNumber and prints the carrier's integer value followed by its name.
 */
#include "CliCommand.h"
#include "util/PhoneNumbers.h"

#include <QCommandLineParser>

namespace {

class ClassifyCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("classify"); }
    QString synopsis() const override { return QStringLiteral("classify NUMBER"); }
    QString summary() const override
    {
        return QStringLiteral("print the carrier of NUMBER (0-3) and its name");
    }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QCommandLineParser parser;
        // The command name is put first because QCommandLineParser::parse takes the first element
        // as the program name and skips it; without it the number would be lost.
        const bool parsed = parser.parse(QStringList{name()} + args);
        if (!parsed || parser.positionalArguments().size() != 1) {
            if (!parsed)
                err << "velmora-cli classify: " << parser.errorText() << '\n';
            err << "usage: velmora-cli classify NUMBER\n";
            return 2;
        }
        const PhoneCarrier carrier = classifyPhoneNumber(parser.positionalArguments().constFirst());
        out << static_cast<int>(carrier) << ' ' << phoneCarrierName(carrier) << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(ClassifyCommand)
