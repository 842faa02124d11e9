#include "CliCommand.h"

namespace {
// The registry owns the commands it was given, and frees them at exit.
struct Commands
{
    Commands() = default;
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;
    ~Commands() { qDeleteAll(list); }
    QList<CliCommand*> list;
};

QList<CliCommand*>& commands()
{
    static Commands commands;
    return commands.list;
}
} // namespace

bool CliRegistry::add(CliCommand* command)
{
    commands().append(command);
    return true;
}

const QList<CliCommand*>& CliRegistry::all()
{
    return commands();
}

CliCommand* CliRegistry::find(const QString& name)
{
    for (CliCommand* c : commands()) {
        if (c->name() == name)
            return c;
    }
    return nullptr;
}
