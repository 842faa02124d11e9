#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The built velmora-cli, run to its end as a user runs it.
struct CliRun
{
    int exitCode = -1; // -1 when it crashed or did not end in time
    QString out;
    QString err;

    static QString program();
    // home: the VELMORA_HOME of the run; empty keeps the test's own environment.
    // input: what the run reads from standard input, which then ends.
    static CliRun run(const QStringList& args, const QString& home = {}, int timeoutMs = 60000,
                      const QByteArray& input = {});
};
