/*
 * Registers the customers sub-command. It opens the program database under its own connection
 * name, hands the first argument to search, add or remove, and then removes that connection. Each
 * action parses its own options. It returns 2 through usage for bad arguments, 1 when the database
 * or store reports an error, and 0 on success. Search makes sure the search index exists before
 * querying; add and remove go through CustomerStore with the program home's customer file folder.
 */
#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "customers/CustomerFileFolder.h"
#include "customers/CustomerGroups.h"
#include "customers/CustomerSearch.h"
#include "customers/CustomerStore.h"
#include "db/CustomerSearchIndex.h"
#include "db/ProgramDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Finds, adds and deletes customers with the rules of the customer windows: search as
// the search dialog (the first 100) or, with --all, as the search frame (every match,
// newest first); add as the list window's new customer; delete with every dependent row.
class CustomersCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("customers"); }
    QString synopsis() const override
    {
        return QStringLiteral("customers search [--name TEXT] [--tel TEXT] [--addr TEXT] [--all] | "
                              "customers add --name NAME [--sex 0|1] [--tel NUMBER]... [--group ID] | "
                              "customers delete ID...");
    }
    QString summary() const override { return QStringLiteral("find, add or delete customers"); }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        // args.value(0) yields an empty string when no arguments were given, which fails all three
        // comparisons and prints the usage.
        const QString action = args.value(0);
        if (action != QLatin1String("search") && action != QLatin1String("add")
            && action != QLatin1String("delete")) {
            err << "usage: velmora-cli " << synopsis() << '\n';
            return 2;
        }
        const QString connection = QStringLiteral("cli-customers");
        int rc = 0;
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(ProgramHome::path(), connection, &error);
            if (!db.isOpen()) {
                err << "customers: " << error << '\n';
                rc = 1;
            } else if (action == QLatin1String("search")) {
                rc = search(db, args.mid(1), out, err);
            } else if (action == QLatin1String("add")) {
                rc = add(db, args.mid(1), out, err);
            } else {
                rc = remove(db, args.mid(1), out, err);
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }

private:
    int usage(QTextStream& err, const QString& problem) const
    {
        err << "customers: " << problem << '\n' << "usage: velmora-cli " << synopsis() << '\n';
        return 2;
    }

    int search(const QSqlDatabase& db, const QStringList& args, QTextStream& out, QTextStream& err) const
    {
        CustomerSearchCriteria criteria;
        bool all = false;
        for (int i = 0; i < args.size(); ++i) {
            const QString& option = args.at(i);
            if (option == QLatin1String("--all")) {
                all = true;
                continue;
            }
            // Maps the option to the criteria field it fills; a repeated option overwrites the
            // earlier value, e.g. --name A --name B searches for B.
            QString* target = option == QLatin1String("--name")   ? &criteria.name
                              : option == QLatin1String("--tel")  ? &criteria.tel
                              : option == QLatin1String("--addr") ? &criteria.addr
                                                                  : nullptr;
            if (!target)
                return usage(err, QStringLiteral("unknown option ") + option);
            // An option at the end of the list has no value and is a usage error.
            if (i + 1 >= args.size())
                return usage(err, option + QStringLiteral(" needs a value"));
            *target = args.at(++i);
        }
        QString error;
        if (!CustomerSearchIndex::ensure(db, &error)) {
            err << "customers: " << error << '\n';
            return 1;
        }
        const CustomerSearch search(db);
        // With --all the limit passed is 0 and the order newest first; otherwise dialogLimit caps
        // the hits, oldest first.
        const QList<CustomerSearchHit> hits =
                all ? search.find(criteria, 0, CustomerSearch::Order::NewestFirst)
                    : search.find(criteria, CustomerSearch::dialogLimit, CustomerSearch::Order::OldestFirst);
        // Errors come through lastError rather than the return value, so an empty hit list alone
        // does not mean failure.
        if (!search.lastError().isEmpty()) {
            err << "customers: " << search.lastError() << '\n';
            return 1;
        }
        // One tab-separated line per hit: id, name, and the numbers joined by commas.
        for (const CustomerSearchHit& hit : hits)
            out << hit.customerId << '\t' << hit.name << '\t' << hit.numbers.join(QLatin1Char(',')) << '\n';
        return 0;
    }

    int add(const QSqlDatabase& db, const QStringList& args, QTextStream& out, QTextStream& err) const
    {
        QVariantMap columns;
        QList<CustomerPhone> phones;
        bool named = false;
        // Every option of add takes a value, so options are consumed in pairs; a trailing option
        // without one is a usage error.
        for (int i = 0; i < args.size(); ++i) {
            const QString& option = args.at(i);
            if (i + 1 >= args.size())
                return usage(err, option + QStringLiteral(" needs a value"));
            const QString value = args.at(++i);
            bool ok = true;
            if (option == QLatin1String("--name")) {
                columns.insert(QStringLiteral("cust_name"), value);
                named = true;
            } else if (option == QLatin1String("--sex")) {
                const int sex = value.toInt(&ok);
                // Only 0 and 1 are accepted; e.g. --sex 2 or --sex x returns 2.
                if (!ok || (sex != 0 && sex != 1))
                    return usage(err, QStringLiteral("--sex takes 0 (先生) or 1 (女士)"));
                columns.insert(QStringLiteral("sex"), sex);
            } else if (option == QLatin1String("--tel")) {
                const CustomerPhone phone = CustomerPhone::fromTyped(value);
                // An empty tel after fromTyped is taken as typed text without digits and rejected;
                // each accepted --tel adds one more phone.
                if (phone.tel.isEmpty())
                    return usage(err,
                                 QStringLiteral("--tel \"") + value + QStringLiteral("\" holds no digits"));
                phones.append(phone);
            } else if (option == QLatin1String("--group")) {
                const int group = value.toInt(&ok);
                if (!ok)
                    return usage(err, QStringLiteral("--group takes a group id"));
                // The group must already exist; an unknown id is an operation failure (1), not an
                // argument error.
                if (!CustomerGroups(db).group(group)) {
                    err << "customers: no group " << group << '\n';
                    return 1;
                }
                columns.insert(QStringLiteral("group_id"), group);
            } else {
                return usage(err, QStringLiteral("unknown option ") + option);
            }
        }
        // --name is the only required option; sex, phones and group are simply left out when not
        // given.
        if (!named)
            return usage(err, QStringLiteral("--name is missing"));
        CustomerStore store(db, CustomerFileFolder::ofProgramHome().path());
        // An empty optional means the store refused the customer; on success only the new id is
        // printed.
        const std::optional<int> id = store.addCustomer(columns, phones);
        if (!id) {
            err << "customers: " << store.lastError() << '\n';
            return 1;
        }
        out << *id << '\n';
        return 0;
    }

    int remove(const QSqlDatabase& db, const QStringList& args, QTextStream& out, QTextStream& err) const
    {
        if (args.isEmpty())
            return usage(err, QStringLiteral("which customers?"));
        QList<int> ids;
        for (const QString& arg : args) {
            bool ok = false;
            const int id = arg.toInt(&ok);
            if (!ok)
                return usage(err, QStringLiteral("not a customer id: ") + arg);
            // Duplicate ids are dropped, so "delete 5 5" checks and deletes customer 5 once and
            // prints "deleted 1".
            if (!ids.contains(id))
                ids.append(id);
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select 1 from cust_info where cust_id = ?"));
        // Every id is checked before anything is deleted, so one unknown id leaves all customers
        // untouched.
        for (const int id : std::as_const(ids)) {
            q.addBindValue(id);
            if (!q.exec() || !q.next()) {
                err << "customers: no customer " << id << '\n';
                return 1;
            }
        }
        // Finishing the query releases its result before the store works on the same connection.
        q.finish();
        CustomerStore store(db, CustomerFileFolder::ofProgramHome().path());
        if (!store.deleteCustomers(ids)) {
            err << "customers: " << store.lastError() << '\n';
            return 1;
        }
        out << "deleted " << ids.size() << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(CustomersCommand)
