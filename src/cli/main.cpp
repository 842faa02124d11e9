/*
 * Entry point of velmora-cli. The first argument picks a command from CliRegistry, and the help
 * variants print the sorted command list to stdout. Every other command runs with the remaining
 * arguments, after AppConfig::current() has been loaded from conf.ini in the program home. The
 * command's return value becomes the exit code, and usage problems exit with 2.
 */
#include "CliCommand.h"
#include "core/AppConfig.h"
#include "core/ProgramHome.h"
#include "util/IniFile.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = QCoreApplication::arguments().mid(1);
    const auto usage = [&](QTextStream& stream) {
        stream << "usage: velmora-cli COMMAND [ARGUMENTS]\n\ncommands:\n";
        QList<CliCommand*> sorted = CliRegistry::all();
        // Sorted by name, so the listing does not depend on the order in which CliRegistry::all
        // returns the commands.
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name() < b->name(); });
        for (CliCommand* c : sorted)
            stream << "  " << c->synopsis() << "\n      " << c->summary() << '\n';
    };
    if (args.isEmpty()) {
        usage(err);
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        usage(out);
        return 0;
    }
    CliCommand* command = CliRegistry::find(name);
    if (!command) {
        err << "velmora-cli: unknown command \"" << name << "\"\n";
        usage(err);
        return 2;
    }
    // Every command runs with the settings the program would have, read here once.
    const QString home = ProgramHome::path();
    // Without a usable home, conf.ini is not read and the built-in defaults stay in force; the
    // command still runs.
    if (!home.isEmpty()) {
        AppConfig& config = AppConfig::current();
        config.setApplicationDirectory(home);
        config.load(IniFile(home + QStringLiteral("/conf.ini")));
        if (!config.problem().isEmpty())
            err << "velmora-cli: " << config.problem() << '\n';
    }
    const int rc = command->run(args, out, err);
    out.flush();
    err.flush();
    return rc;
}
