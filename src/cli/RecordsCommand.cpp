/*
 * Builds the record query criteria with both dates set to today, then overrides them from
 * option/value pairs, checking dates and status up front. print pages through SmsRecordQuery 5000
 * rows at a time until it reports atEnd and writes each record as it arrives. Argument errors exit
 * with 2 after usage; database and query errors exit with 1.
 */
#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "messaging/SmsRecordQuery.h"
#include "util/Clock.h"

#include <QSqlDatabase>

namespace {

// The rows of the SMS record query, newest first, one per line: id, time, name, number,
// status, port and text, separated by tabs. In the text a backslash, a tab and a line
// break are written as \\, \t and \n, so that every record stays on one line.
class RecordsCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("records"); }
    QString synopsis() const override
    {
        return QStringLiteral("records [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--tel TEXT] [--name TEXT] "
                              "[--text TEXT] [--status 发送成功|接收|尚未发送|发送失败]");
    }
    QString summary() const override
    {
        return QStringLiteral("list stored SMS as the record query finds them (dates default to today)");
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        SmsRecordCriteria criteria;
        // Both dates default to today, so a run with no dates lists only today, and "--from" alone
        // still ends today.
        criteria.from = Clock::today();
        criteria.to = criteria.from;
        for (int i = 0; i < args.size(); ++i) {
            const QString& option = args.at(i);
            if (i + 1 >= args.size())
                return usage(err, option + QStringLiteral(" needs a value"));
            const QString value = args.at(++i);
            if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
                const QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
                if (!date.isValid())
                    return usage(err, option + QStringLiteral(" takes a date as yyyy-MM-dd"));
                (option == QLatin1String("--from") ? criteria.from : criteria.to) = date;
            } else if (option == QLatin1String("--tel")) {
                criteria.tel = value;
            } else if (option == QLatin1String("--name")) {
                criteria.name = value;
            } else if (option == QLatin1String("--text")) {
                criteria.text = value;
            } else if (option == QLatin1String("--status")) {
                // The status has to match one of statusEntries exactly.
                if (!SmsRecordQuery::statusEntries().contains(value))
                    return usage(err, QStringLiteral("unknown status ") + value);
                criteria.status = value;
            } else {
                return usage(err, QStringLiteral("unknown option ") + option);
            }
        }

        const QString connection = QStringLiteral("cli-records");
        int rc = 0;
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(ProgramHome::path(), connection, &error);
            if (!db.isOpen()) {
                err << "records: " << error << '\n';
                rc = 1;
            } else {
                rc = print(db, criteria, out, err);
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }

private:
    // This limits how many records one nextPage call returns.
    static constexpr int pageSize = 5000;

    int usage(QTextStream& err, const QString& problem) const
    {
        err << "records: " << problem << '\n' << "usage: velmora-cli " << synopsis() << '\n';
        return 2;
    }

    static QString oneLine(QString text)
    {
        // Backslashes are doubled first so the backslashes added next are not doubled too. For
        // example, a tab followed by "\x" becomes "\t\\x", while the reverse order would give
        // "\\t\\x".
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        // CR LF is replaced before a lone LF or CR, so a Windows line break becomes one \n rather
        // than two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
        return text;
    }

    static int print(const QSqlDatabase& db, const SmsRecordCriteria& criteria, QTextStream& out,
                     QTextStream& err)
    {
        SmsRecordQuery query(db);
        query.start(criteria);
        // A page that fails mid-way exits with 1, and the rows already printed stay on out.
        while (!query.atEnd()) {
            const std::optional<QList<SmsRecord>> page = query.nextPage(pageSize);
            if (!page) {
                err << "records: " << query.lastError() << '\n';
                return 1;
            }
            // Only the name, the port and the text are escaped; id, time, number and status are
            // written as they come.
            for (const SmsRecord& r : *page)
                out << r.id << '\t' << r.time << '\t' << oneLine(r.name) << '\t' << r.number << '\t'
                    << r.status << '\t' << oneLine(r.commName) << '\t' << oneLine(r.content) << '\n';
        }
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(RecordsCommand)
