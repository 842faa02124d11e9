/*
 * Parses either "list" or "add NAME [--parent ID]", opens the program database under its own
 * connection name, and then prints the group tree or creates one group and prints the new id. list
 * walks the tree depth first from CustomerGroups::topLevel, printing each group before its
 * children. Bad arguments exit with 2, database failures with 1, and success with 0.
 */
#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "customers/CustomerGroups.h"
#include "db/ProgramDatabase.h"

#include <QSet>
#include <QSqlDatabase>

namespace {

// The customer group tree: listed with each level indented by two blanks, and new
// groups as the tree's "新建下级分组" adds them.
class GroupsCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("groups"); }
    QString synopsis() const override
    {
        return QStringLiteral("groups list | groups add NAME [--parent ID]");
    }
    QString summary() const override { return QStringLiteral("list or add customer groups"); }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        const QString action = args.value(0);
        // parent starts at CustomerGroups::topLevel, so "add NAME" without --parent creates a
        // group at the top level.
        std::optional<int> parent = CustomerGroups::topLevel;
        QString groupName;
        if (action == QLatin1String("list")) {
            if (args.size() != 1)
                return usage(err);
        } else if (action == QLatin1String("add")) {
            const QStringList rest = args.mid(1);
            // Only the order NAME --parent ID is accepted. For example, "add Shops --parent 4"
            // gives rest ["Shops", "--parent", "4"] and parent 4, while "add --parent 4 Shops" has
            // --parent in the wrong place and gets usage.
            if (rest.size() == 3 && rest.at(1) == QLatin1String("--parent")) {
                bool ok = false;
                // A non-number such as "4x" leaves ok false and exits with 2.
                parent = rest.at(2).toInt(&ok);
                if (!ok)
                    return usage(err);
            } else if (rest.size() != 1) {
                return usage(err);
            }
            groupName = rest.constFirst();
            // A name made only of blanks is refused with 2 before any database is opened; a
            // non-blank name is passed on untrimmed.
            if (groupName.trimmed().isEmpty()) {
                err << "groups: the name is blank\n";
                return 2;
            }
        } else {
            return usage(err);
        }

        const QString connection = QStringLiteral("cli-groups");
        int rc = 0;
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(ProgramHome::path(), connection, &error);
            if (!db.isOpen()) {
                err << "groups: " << error << '\n';
                rc = 1;
            } else if (action == QLatin1String("list")) {
                QSet<int> listed;
                rc = list(CustomerGroups(db), CustomerGroups::topLevel, 0, &listed, out, err) ? 0 : 1;
            } else {
                rc = add(CustomerGroups(db), groupName, *parent, out, err);
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }

private:
    int usage(QTextStream& err) const
    {
        err << "usage: velmora-cli " << synopsis() << '\n';
        return 2;
    }

    // listed guards against a file whose groups form a loop.
    static bool list(const CustomerGroups& groups, int parentId, int depth, QSet<int>* listed,
                     QTextStream& out, QTextStream& err)
    {
        // An empty optional means the query failed, and lastError carries the reason.
        const std::optional<QList<CustomerGroup>> children = groups.children(parentId);
        if (!children) {
            err << "groups: " << groups.lastError() << '\n';
            return false;
        }
        for (const CustomerGroup& group : *children) {
            out << QString(depth * 2, QLatin1Char(' ')) << group.id << '\t' << group.name << '\n';
            // A group already in listed is still printed but not descended into again, so a loop
            // in the parent links ends the recursion instead of repeating forever.
            const bool first = !listed->contains(group.id);
            listed->insert(group.id);
            // The first failed child query returns false through every level, so the command exits
            // with 1 after the rows already printed.
            if (first && group.hasChildren && !list(groups, group.id, depth + 1, listed, out, err))
                return false;
        }
        return true;
    }

    static int add(CustomerGroups groups, const QString& name, int parentId, QTextStream& out,
                   QTextStream& err)
    {
        // An unknown parent id is reported as "no group" before create is tried. topLevel skips
        // the lookup.
        if (parentId != CustomerGroups::topLevel && !groups.group(parentId)) {
            err << "groups: no group " << parentId << '\n';
            return 1;
        }
        const std::optional<int> id = groups.create(name, parentId);
        if (!id) {
            err << "groups: " << groups.lastError() << '\n';
            return 1;
        }
        out << *id << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(GroupsCommand)
