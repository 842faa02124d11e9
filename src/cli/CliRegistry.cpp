#include "CliCommand.h"

namespace {
QList<CliCommand*>& commands()
{
    static QList<CliCommand*> list;
    return list;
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
