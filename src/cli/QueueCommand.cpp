#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "engine/SmsQueue.h"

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
                "queue --to NUMBER[,NUMBER...] --text TEXT [--at yyyyMMddHHmmss] [--name NAME]");
    }
    QString summary() const override { return QStringLiteral("queue SMS for the engine to send"); }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QStringList numbers;
        QString text;
        bool haveText = false;
        SmsQueue::Options options;
        for (int i = 0; i < args.size(); ++i) {
            const QString& option = args[i];
            if (i + 1 >= args.size()) {
                err << "queue: " << option << " needs a value\n" << synopsis() << '\n';
                return 2;
            }
            const QString value = args[++i];
            if (option == QLatin1String("--to")) {
                numbers += value.split(QLatin1Char(','));
            } else if (option == QLatin1String("--text")) {
                text = value;
                haveText = true;
            } else if (option == QLatin1String("--at")) {
                options.sendAt = QDateTime::fromString(value, QStringLiteral("yyyyMMddHHmmss"));
                if (!options.sendAt.isValid()) {
                    err << "queue: --at wants yyyyMMddHHmmss, got \"" << value << "\"\n";
                    return 2;
                }
            } else if (option == QLatin1String("--name")) {
                options.name = value;
            } else {
                err << "queue: unknown option " << option << '\n' << synopsis() << '\n';
                return 2;
            }
        }
        if (!haveText) {
            err << "queue: --text is missing\n" << synopsis() << '\n';
            return 2;
        }
        const QString refusal = SmsQueue::validate(numbers, text);
        if (!refusal.isEmpty()) {
            err << refusal << '\n';
            return 2;
        }

        const QString connection = QStringLiteral("cli-queue");
        int rc = 0;
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(ProgramHome::path(), connection, &error);
            if (!db.isOpen()) {
                err << "queue: " << error << '\n';
                rc = 1;
            } else {
                const SmsQueue::Outcome outcome = SmsQueue(db).enqueue(numbers, text, options);
                out << SmsQueue::summaryText(outcome.queued, outcome.discarded)
                                .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                    << '\n';
                if (!outcome.error.isEmpty()) {
                    err << "queue: " << outcome.error << '\n';
                    rc = 1;
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }
};

} // namespace

VELMORA_CLI_COMMAND(QueueCommand)
