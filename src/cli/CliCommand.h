#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// One sub-command of velmora-cli ("init", "gateway", ...). A command file registers
// its class with VELMORA_CLI_COMMAND; main() dispatches on the first argument.
class CliCommand
{
public:
    virtual ~CliCommand() = default;
    virtual QString name() const = 0;
    // How the command is called, e.g. "classify NUMBER".
    virtual QString synopsis() const = 0;
    // What it does, in one line.
    virtual QString summary() const = 0;
    // args: what follows the command name. Returns the process exit code: 0 success,
    // 1 the operation failed, 2 bad arguments.
    virtual int run(const QStringList& args, QTextStream& out, QTextStream& err) = 0;
};

class CliRegistry
{
public:
    // Takes ownership.
    static bool add(CliCommand* command);
    static const QList<CliCommand*>& all();
    static CliCommand* find(const QString& name);
};

#define VELMORA_CLI_COMMAND(Class)                                                                           \
    namespace {                                                                                              \
    [[maybe_unused]] const bool registered##Class = CliRegistry::add(new Class);                             \
    }
