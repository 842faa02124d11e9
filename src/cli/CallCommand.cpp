/*
 * Implements the call subcommand. Given exactly two numbers, it checks them and sends the
 * call-back request. It then records the reply through NetworkCall::apply, using the database that
 * TeleCommandSupport::run provides, and reports the message together with the task id.
 */
#include "CliCommand.h"
#include "TeleCommandSupport.h"
#include "net/NetworkCall.h"

namespace {

// The network call window's dial: a call-back call between two numbers.
class CallCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("call"); }
    QString synopsis() const override { return QStringLiteral("call LOCAL OTHER"); }
    QString summary() const override
    {
        return QStringLiteral(
                "call-back call through gateway 2: it rings LOCAL, then OTHER; prints the task id");
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        if (args.size() != 2) {
            err << "usage: velmora-cli " << synopsis() << '\n';
            return 2;
        }
        const QString local = args.at(0);
        const QString other = args.at(1);
        return TeleCommandSupport::run(name(), err, [&](const QSqlDatabase& db) {
            const NetworkCall::Problem problem = NetworkCall::check(local, other);
            // A rejected pair of numbers is reported with an empty task id, and no request is
            // sent.
            if (problem != NetworkCall::Problem::None)
                return TeleCommandSupport::report(NetworkCall::messageFor(problem), {}, out, err);
            // The window's histories belong to the window; the command leaves them alone.
            NetworkCall call{QString(), QString()};
            const NetworkCall::Request request = NetworkCall::request(local, other);
            // The request is built once and used both for the call and for apply, so what is
            // recorded matches what was sent.
            const TeleMessage message = call.apply(db, request, NetworkCall::call(request));
            return TeleCommandSupport::report(message, call.taskId(), out, err);
        });
    }
};

} // namespace

VELMORA_CLI_COMMAND(CallCommand)
