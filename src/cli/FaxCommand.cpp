/*
 * Registers the fax sub-command. After the options are checked, it adds the --to numbers to a
 * FaxSubmission and prepares a job from the subject, the file and the optional time. It then
 * uploads the file, sends the job and stores the outcome through FaxSubmission::apply. Each
 * failing step ends the chain with a reported message, so send runs only after a successful
 * prepare and an accepted upload.
 */
#include "CliCommand.h"
#include "TeleCommandSupport.h"
#include "net/FaxSubmission.h"

#include <QCommandLineParser>

namespace {

// The fax window's send: uploads the file and has gateway 2 fax it, now or at a time.
class FaxCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("fax"); }
    QString synopsis() const override
    {
        return QStringLiteral("fax --subject TEXT --file FILE --to NUMBER[,NUMBER...] [--at yyyyMMddHHmmss]");
    }
    QString summary() const override
    {
        return QStringLiteral("network fax of a .doc, .xls or .txt file through gateway 2, at once or at a "
                              "time; prints the task id");
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QCommandLineParser parser;
        const QCommandLineOption subject(QStringLiteral("subject"), QString(), QStringLiteral("text"));
        const QCommandLineOption file(QStringLiteral("file"), QString(), QStringLiteral("file"));
        const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("numbers"));
        const QCommandLineOption at(QStringLiteral("at"), QString(), QStringLiteral("time"));
        parser.addOptions({subject, file, to, at});
        const bool parsed = parser.parse(QStringList{name()} + args);
        // Parsed before the check so that an --at value not in the yyyyMMddHHmmss form, e.g. one
        // with dashes, ends in the usage error; without --at the invalid time is ignored.
        const QDateTime when = QDateTime::fromString(parser.value(at), QStringLiteral("yyyyMMddHHmmss"));
        // --file and --to are required; --subject is not checked here.
        if (!parsed || !parser.positionalArguments().isEmpty() || !parser.isSet(file) || !parser.isSet(to)
            || (parser.isSet(at) && !when.isValid())) {
            if (!parsed)
                err << "velmora-cli fax: " << parser.errorText() << '\n';
            err << "usage: velmora-cli " << synopsis() << '\n';
            return 2;
        }

        return TeleCommandSupport::run(name(), err, [&](const QSqlDatabase& db) {
            FaxSubmission fax;
            for (const QString& number : parser.value(to).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (const std::optional<TeleMessage> notice = fax.addTyped(number))
                    err << TeleCommandSupport::oneLine(notice->text) << ' ' << number << '\n';
            FaxSubmission::Job job;
            QString detail;
            // isSet(at) is passed separately because when is invalid whenever --at is absent.
            const FaxSubmission::Problem problem = fax.prepare(parser.value(subject), parser.value(file),
                                                               parser.isSet(at), when, &job, &detail);
            if (problem != FaxSubmission::Problem::None)
                return TeleCommandSupport::report(FaxSubmission::messageFor(problem, detail), {}, out, err);
            const QString reference = FaxSubmission::upload(job);
            // A refused upload reference stops the chain before any send.
            if (FaxSubmission::uploadRefused(reference))
                return TeleCommandSupport::report(FaxSubmission::uploadRefusedMessage(), {}, out, err);
            const SendResult result = FaxSubmission::send(job, reference);
            // The task id printed is the result's SysMsgID.
            return TeleCommandSupport::report(FaxSubmission::apply(db, job, result), result.SysMsgID, out,
                                              err);
        });
    }
};

} // namespace

VELMORA_CLI_COMMAND(FaxCommand)
