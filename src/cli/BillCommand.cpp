/*
 * Implements the bill subcommand. It parses a day range, then, inside TeleCommandSupport::run,
 * checks that billing can be reached and fetches the records and balance for that range.
 * Everything is printed as tab-separated lines. Rows go through a BillingLog model, so the printed
 * cells follow its columns; the totals follow the rows, and the balance comes last.
 */
#include "CliCommand.h"
#include "TeleCommandSupport.h"
#include "net/BillingLog.h"

#include <QCommandLineParser>
#include <QDate>

namespace {

// The billing log: the charges of gateway 2 over a range of days, the totals and the
// balance.
class BillCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("bill"); }
    QString synopsis() const override { return QStringLiteral("bill --from yyyy-MM-dd --to yyyy-MM-dd"); }
    QString summary() const override
    {
        return QStringLiteral(
                "the charges of gateway 2 from one day to another, newest first, with the totals "
                "and the account balance");
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QCommandLineParser parser;
        const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("day"));
        const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("day"));
        parser.addOptions({from, to});
        // QCommandLineParser takes the first element as the program name, so name() is put in
        // front of the real arguments.
        const bool parsed = parser.parse(QStringList{name()} + args);
        const QDate first = QDate::fromString(parser.value(from), Qt::ISODate);
        const QDate last = QDate::fromString(parser.value(to), Qt::ISODate);
        // Stray positional words, or a day not in yyyy-MM-dd form, count as bad usage just like a
        // parse error; only the parse error gets its own message line.
        if (!parsed || !parser.positionalArguments().isEmpty() || !first.isValid() || !last.isValid()) {
            if (!parsed)
                err << "velmora-cli bill: " << parser.errorText() << '\n';
            err << "usage: velmora-cli " << synopsis() << '\n';
            return 2;
        }

        return TeleCommandSupport::run(name(), err, [&](const QSqlDatabase&) {
            switch (BillingLog::check()) {
            case BillingLog::Problem::MissingAccount:
                // The panel says nothing here; a command has to.
                err << TeleCommandSupport::oneLine(TeleAccess::missingAccountText()) << '\n';
                return 1;
            case BillingLog::Problem::NoInterface:
                err << BillingLog::noInterfaceText() << '\n';
                return 1;
            case BillingLog::Problem::None:
                break;
            }
            const BillingLog::Reply reply = BillingLog::fetch(BillingLog::request(first, last));
            BillingLog log;
            log.setRecords(reply.records);
            for (int row = 0; row < log.rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < BillingLog::ColumnCount; ++column)
                    cells.append(TeleCommandSupport::oneLine(log.index(row, column).data().toString()));
                out << cells.join(QLatin1Char('\t')) << '\n';
            }
            // The totals line puts the seconds in the fifth tab-separated field and the fee in the
            // sixth.
            out << "合计\t\t\t\t" << log.totalSecondsText() << '\t' << log.totalFeeText() << "\t\n";
            // When the balance is missing, the rows and totals have already been printed, but the
            // command still ends with exit code 1.
            if (!reply.balance) {
                err << "velmora-cli bill: " << reply.balanceError << '\n';
                return 1;
            }
            out << BillingLog::balanceText(*reply.balance) << '\n';
            return 0;
        });
    }
};

} // namespace

VELMORA_CLI_COMMAND(BillCommand)
