/*
 * Reads every option as a name/value pair, then imports numbers from each --from-file, takes the
 * greeting setting from the chosen mode, and sets resend from --again. With the database open, a
 * missing --text is filled from the mode's template. The numbers and text go through
 * SmsQueue::validate before being enqueued, and the queued and discarded counts are printed.
 * Argument and validation errors exit with 2; file, template, database and enqueue errors exit
 * with 1.
 */
#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "engine/SmsQueue.h"
#include "messaging/SmsComposition.h"
#include "messaging/TodayHoliday.h"
#include "util/Clock.h"

#include <QDateTime>
#include <QSqlDatabase>

namespace {

// Queues one text for one or more numbers as the compose window does, so that the
// running engine (or "velmora-cli engine") sends it.
class QueueCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("queue"); }
    QString synopsis() const override
    {
        return QStringLiteral(
                "queue (--to NUMBER[,NUMBER...] | --from-file FILE)... [--text TEXT] [--mode 0|1|2] "
                "[--again yes|no] [--at yyyyMMddHHmmss] [--name NAME]\n"
                "  --mode: 0 plain, 1 holiday, 2 birthday greeting; without --text the mode's template\n"
                "  --again: whether customers greeted today already are greeted again (default no)\n"
                "  --from-file: one number per line; the lines without a number are listed");
    }
    QString summary() const override { return QStringLiteral("queue SMS for the engine to send"); }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QStringList numbers;
        QString text;
        bool haveText = false;
        SmsQueue::Options options;
        std::optional<SmsComposition::Mode> mode;
        std::optional<bool> again;
        QStringList files;
        for (int i = 0; i < args.size(); ++i) {
            const QString& option = args[i];
            // Every option takes a value, so an option in the last position exits with 2.
            if (i + 1 >= args.size()) {
                err << "queue: " << option << " needs a value\n" << synopsis() << '\n';
                return 2;
            }
            const QString value = args[++i];
            if (option == QLatin1String("--to")) {
                // --to may be repeated and its lists add up: "--to 1,2 --to 3" gives three
                // numbers. Empty pieces from "1,,2" are kept and left to SmsQueue::validate.
                numbers += value.split(QLatin1Char(','));
            } else if (option == QLatin1String("--text")) {
                text = value;
                haveText = true;
            } else if (option == QLatin1String("--at")) {
                // A value of the wrong length or an impossible time gives an invalid QDateTime and
                // is refused.
                options.sendAt = QDateTime::fromString(value, QStringLiteral("yyyyMMddHHmmss"));
                if (!options.sendAt.isValid()) {
                    err << "queue: --at wants yyyyMMddHHmmss, got \"" << value << "\"\n";
                    return 2;
                }
            } else if (option == QLatin1String("--name")) {
                options.name = value;
            } else if (option == QLatin1String("--mode")) {
                bool ok = false;
                const int number = value.toInt(&ok);
                mode = ok ? SmsComposition::modeFromInt(number) : std::nullopt;
                // Prepared is refused even if its number maps, so only the three listed modes get
                // through.
                if (!mode || *mode == SmsComposition::Mode::Prepared) {
                    err << "queue: --mode wants 0, 1 or 2, got \"" << value << "\"\n";
                    return 2;
                }
            } else if (option == QLatin1String("--again")) {
                if (value != QLatin1String("yes") && value != QLatin1String("no")) {
                    err << "queue: --again wants yes or no, got \"" << value << "\"\n";
                    return 2;
                }
                again = value == QLatin1String("yes");
            } else if (option == QLatin1String("--from-file")) {
                files << value;
            } else {
                err << "queue: unknown option " << option << '\n' << synopsis() << '\n';
                return 2;
            }
        }
        // Without --text a --mode is required, because the mode's template supplies the text.
        if (!haveText && !mode) {
            err << "queue: --text is missing\n" << synopsis() << '\n';
            return 2;
        }
        // Files are read only after every option is parsed, so option errors are reported first.
        // The first file that fails to import stops with exit 1.
        for (const QString& file : files) {
            const SmsComposition::Import import = SmsComposition::importNumbers(file);
            if (!import.error.isEmpty()) {
                err << "queue: " << file << ": " << import.error << '\n';
                return 1;
            }
            numbers += import.numbers;
            // Carriage returns in the summary become line breaks for terminal output.
            out << SmsComposition::importSummary(import).replace(QLatin1Char('\r'), QLatin1Char('\n'))
                << '\n';
            for (const QString& line : import.failed)
                out << "导入失败\t" << line << '\n';
        }
        const SmsComposition::Mode composeMode = mode.value_or(SmsComposition::Mode::Plain);
        // Only greeting is taken from the mode's options; sendAt, name and resend come from the
        // arguments.
        const SmsQueue::Options modeOptions =
                SmsComposition::queueOptions(SmsComposition::Place::Window, composeMode, false, {}, false);
        options.greeting = modeOptions.greeting;
        // Without --again, customers already greeted today are not greeted again.
        options.resend = again.value_or(false) ? SmsQueue::Resend::YesToAll : SmsQueue::Resend::NoToAll;

        const QString connection = QStringLiteral("cli-queue");
        int rc = 0;
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(ProgramHome::path(), connection, &error);
            if (!db.isOpen()) {
                err << "queue: " << error << '\n';
                rc = 1;
            } else if (!haveText && !modeText(db, composeMode, &text, err)) {
                rc = 1;
            } else if (const QString refusal = SmsQueue::validate(numbers, text); !refusal.isEmpty()) {
                err << refusal << '\n';
                rc = 2;
            } else {
                const SmsQueue::Outcome outcome = SmsQueue(db).enqueue(numbers, text, options);
                out << SmsQueue::summaryText(outcome.queued, outcome.discarded)
                                .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                    << '\n';
                // The summary is printed before the error, so partial counts stay visible even
                // when the command exits with 1.
                if (!outcome.error.isEmpty()) {
                    err << "queue: " << outcome.error << '\n';
                    rc = 1;
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }

private:
    // The text the compose window opens with in the mode, and its notice when today is
    // no holiday.
    static bool modeText(const QSqlDatabase& db, SmsComposition::Mode mode, QString* text, QTextStream& err)
    {
        // The holiday name is looked up only in Holiday mode; the other modes pass an empty
        // string.
        const QString holiday =
                mode == SmsComposition::Mode::Holiday ? TodayHoliday::name(db, Clock::today()) : QString();
        // The notice goes to err, but the text is still produced and queued.
        if (mode == SmsComposition::Mode::Holiday && holiday == TodayHoliday::unknown())
            err << "今天没有特别的节日, 请确认！\n";
        QString error;
        const std::optional<QString> opening = SmsComposition::openingText(db, mode, holiday, &error);
        // Failure is judged by the error string. An empty optional with no error gives an empty
        // text.
        if (!error.isEmpty()) {
            err << "queue: " << error << '\n';
            return false;
        }
        *text = opening.value_or(QString());
        return true;
    }
};

} // namespace

VELMORA_CLI_COMMAND(QueueCommand)
