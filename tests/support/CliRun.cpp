/*
 * Runs the built command-line program to its end, with an optional home and standard input, and
 * collects its exit code and output.
 */
#include "CliRun.h"

#include <QProcess>

QString CliRun::program()
{
    return qEnvironmentVariable("VELMORA_BINARY_DIR") + QStringLiteral("/bin/velmora-cli");
}

CliRun CliRun::run(const QStringList& args, const QString& home, int timeoutMs, const QByteArray& input)
{
    QProcess process;
    if (!home.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_HOME"), home);
        process.setProcessEnvironment(env);
    }
    process.start(program(), args);
    // A null input leaves standard input open; any other input is written and then closed.
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    CliRun result;
    // On timeout the process is killed and reaped, and the result comes back with no output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
