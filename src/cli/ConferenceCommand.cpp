/*
 * Registers the conference sub-command. After checking the options, it runs inside
 * TeleCommandSupport::run. There it builds a ConferenceSession from the --to numbers, checks the
 * host and the interface, starts the conference and reports the task id. With --poll, follow then
 * loops on the session's poll requests. It pauses on a timer between queries and prints each
 * participant whose state changed, until pollRequest yields nothing. Bad arguments exit with 2;
 * otherwise the exit code is whatever report or follow returns.
 */
#include "CliCommand.h"
#include "TeleCommandSupport.h"
#include "net/ConferenceSession.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>

namespace {

// The conference window's start and, with --poll, its following of the states.
class ConferenceCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("conference"); }
    QString synopsis() const override
    {
        return QStringLiteral("conference --host NUMBER --to NUMBER[,NUMBER...] [--poll]");
    }
    QString summary() const override
    {
        return QStringLiteral("teleconference through gateway 2; prints the task id and, with --poll, every "
                              "change of a participant's state until the host hangs up");
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QCommandLineParser parser;
        const QCommandLineOption host(QStringLiteral("host"), QString(), QStringLiteral("number"));
        const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("numbers"));
        const QCommandLineOption poll(QStringLiteral("poll"));
        // The pause between state queries, for scripted runs against the simulator.
        QCommandLineOption interval(QStringLiteral("interval-ms"), QString(), QStringLiteral("ms"));
        interval.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOptions({host, to, poll, interval});
        const bool parsed = parser.parse(QStringList{name()} + args);
        bool intervalOk = true;
        // -1 marks the option as absent, so follow falls back to the session's own pacing; a
        // non-numeric value clears intervalOk and ends in the usage error, e.g. --interval-ms abc
        // exits with 2.
        const int intervalMs = parser.isSet(interval) ? parser.value(interval).toInt(&intervalOk) : -1;
        // Both --host and --to are required and no positional arguments are accepted; the parser's
        // own error text is printed only when parsing itself failed.
        if (!parsed || !parser.positionalArguments().isEmpty() || !parser.isSet(host) || !parser.isSet(to)
            || !intervalOk) {
            if (!parsed)
                err << "velmora-cli conference: " << parser.errorText() << '\n';
            err << "usage: velmora-cli " << synopsis() << '\n';
            return 2;
        }

        return TeleCommandSupport::run(name(), err, [&](const QSqlDatabase& db) {
            ConferenceSession session;
            // Empty pieces are skipped, so "a,,b" adds two numbers; any notice addTyped returns
            // goes to standard error beside its number, and the remaining numbers are still added.
            for (const QString& number : parser.value(to).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (const std::optional<TeleMessage> notice = session.addTyped(number))
                    err << TeleCommandSupport::oneLine(notice->text) << ' ' << number << '\n';
            // The host check runs first and the interface check only when the session found no
            // problem, so at most one problem is reported.
            ConferenceSession::Problem problem = session.check(parser.value(host));
            if (problem == ConferenceSession::Problem::None)
                problem = ConferenceSession::checkInterface();
            if (problem != ConferenceSession::Problem::None)
                return TeleCommandSupport::report(ConferenceSession::messageFor(problem), {}, out, err);
            const ConferenceSession::Request request = session.request(parser.value(host));
            const TeleMessage started =
                    session.apply(db, request, ConferenceSession::start(request), parser.value(host));
            const int rc = TeleCommandSupport::report(started, session.taskId(), out, err);
            // Polling follows only a successful start and only when --poll was given; otherwise
            // report's code is the exit code.
            if (rc != 0 || !parser.isSet(poll))
                return rc;
            out.flush();
            return follow(session, intervalMs, out);
        });
    }

private:
    // Prints each participant whose state changed, then the caption once the host hung up.
    static int follow(ConferenceSession& session, int intervalMs, QTextStream& out)
    {
        // When --interval-ms is given, it replaces both the first pause and every later one;
        // otherwise the first pause is firstPollMs and each later one nextPollMs.
        int wait = intervalMs >= 0 ? intervalMs : ConferenceSession::firstPollMs;
        while (const std::optional<ConferenceSession::PollRequest> request = session.pollRequest()) {
            // The poll's own pace: the next query waits for its timer, as the window's does.
            QEventLoop pause;
            QTimer::singleShot(wait, &pause, &QEventLoop::quit);
            pause.exec();
            wait = intervalMs >= 0 ? intervalMs : ConferenceSession::nextPollMs;
            // A copy of the rows before the poll, compared index by index with the rows after it
            // to find the changed states.
            const QList<TeleNumberListModel::Row> before = session.participants().rows();
            const ConferenceSession::PollOutcome outcome =
                    session.applyPoll(ConferenceSession::poll(*request));
            const QList<TeleNumberListModel::Row>& after = session.participants().rows();
            for (qsizetype i = 0; i < after.size(); ++i)
                if (after.at(i).state != before.at(i).state)
                    out << after.at(i).number << '\t' << after.at(i).state << '\n';
            // The caption is printed once the outcome says finished; the loop itself ends when
            // pollRequest returns no request.
            if (outcome.finished)
                out << *outcome.caption << '\n';
            out.flush();
        }
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(ConferenceCommand)
