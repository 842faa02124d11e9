/*
 * Refuses any arguments and an empty program home, then opens the database and runs MainUpgrade
 * before MonitorUpgrade, reporting each outcome on out. Each failure goes to err and stops with
 * exit 1, so the monitor upgrade never runs after a failed main upgrade. The database handle lives
 * only inside initialise, so it is gone by the time run removes the connection.
 */
#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "db/MainUpgrade.h"
#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"

#include <QDir>
#include <QSqlDatabase>

namespace {

// Brings the program home's database to the state the desktop program reaches after
// its first start and login: created in the delivered state when missing, then both
// upgrades.
class InitCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("init"); }
    QString synopsis() const override { return QStringLiteral("init"); }
    QString summary() const override
    {
        return QStringLiteral("create or upgrade the database in the program home");
    }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        if (!args.isEmpty()) {
            err << "usage: velmora-cli init\n";
            return 2;
        }
        const QString home = ProgramHome::path();
        // An empty home is reported here as a separate error, before any open is attempted.
        if (home.isEmpty()) {
            err << "velmora-cli init: no usable program home (check VELMORA_HOME)\n";
            return 1;
        }
        const QString connection = QStringLiteral("velmora-cli-init");
        // Keeping the QSqlDatabase inside initialise means its handle is destroyed on return,
        // before removeDatabase.
        const int rc = initialise(home, connection, out, err);
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }

private:
    static int initialise(const QString& home, const QString& connection, QTextStream& out, QTextStream& err)
    {
        QString error;
        bool created = false;
        QSqlDatabase db = ProgramDatabase::open(home, connection, &error, &created);
        // The path is only printed on success, but it is worked out before the open check.
        const QString path = QDir::toNativeSeparators(ProgramDatabase::filePath(home));
        if (!db.isOpen()) {
            err << "velmora-cli init: " << error << '\n';
            return 1;
        }
        out << (created ? "created " : "opened ") << path << '\n';

        bool ran = false;
        // ran separates real work from an upgrade that was already in place; a false return is the
        // only failure.
        if (!MainUpgrade::run(db, &error, &ran)) {
            err << "velmora-cli init: customer field upgrade failed: " << error << '\n';
            return 1;
        }
        out << (ran ? "upgraded: customer field catalogue and visit table\n"
                    : "customer field catalogue already present\n");

        QStringList steps;
        // Steps are printed before the result is checked, so steps finished before a failure still
        // show on out.
        const bool monitorOk = MonitorUpgrade::run(db, &error, &steps);
        for (const QString& step : std::as_const(steps))
            out << "upgraded: " << step << '\n';
        if (!monitorOk) {
            err << "velmora-cli init: SMS engine upgrade failed: " << error << '\n';
            return 1;
        }
        // A successful run with no steps means nothing needed upgrading.
        if (steps.isEmpty())
            out << "SMS engine settings already present\n";
        db.close();
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(InitCommand)
