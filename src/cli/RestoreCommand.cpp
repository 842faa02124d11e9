/*
 * Implements the restore command. It accepts exactly one argument that is not an option, finds the
 * program home, takes the single-instance lock on that home and hands the backup's absolute path
 * to DatabaseRestore::restore. The SingleInstance object lives until run returns, so the lock
 * stays held through the whole replacement. The exit code is 2 for bad usage, 1 for any failure
 * and 0 after a completed restore.
 */
#include "CliCommand.h"
#include "app/SingleInstance.h"
#include "core/ProgramHome.h"
#include "maintenance/DatabaseRestore.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The restore window's checks and replacement. The desktop program must not run on
// the home meanwhile: its lock is held for the whole restore.
class RestoreCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("restore"); }
    QString synopsis() const override { return QStringLiteral("restore FILE"); }
    QString summary() const override
    {
        return QStringLiteral(
                "replace the database with the backup FILE (kept: data/calllog2.db.before-restore)");
    }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        // A leading '-' is refused so that an option such as --help is never taken for a backup
        // file name.
        if (args.size() != 1 || args.constFirst().startsWith(u'-')) {
            err << "usage: velmora-cli " << synopsis() << '\n';
            return 2;
        }
        const QString home = ProgramHome::path();
        if (home.isEmpty()) {
            err << "velmora-cli restore: no usable program home (check VELMORA_HOME)\n";
            return 1;
        }
        SingleInstance instance(home);
        if (!instance.hold()) {
            err << "velmora-cli restore: 程序正在使用数据库，请先退出程序再进行恢复。\n";
            return 1;
        }
        // The path is resolved against the current directory here, and that same absolute path is
        // both passed to restore and printed on success.
        const QString backup = QFileInfo(args.constFirst()).absoluteFilePath();
        const DatabaseRestore::Result result = DatabaseRestore::restore(home, backup);
        if (result.outcome != DatabaseRestore::Outcome::Restored) {
            // Line breaks in the message become tabs so the error stays on a single stderr line;
            // only an InvalidFile outcome adds its reason as one more tab-separated field.
            err << "velmora-cli restore: " << result.message().replace(u'\n', u'\t');
            if (result.outcome == DatabaseRestore::Outcome::InvalidFile)
                err << '\t' << result.reason;
            err << '\n';
            return 1;
        }
        out << "恢复成功\t" << QDir::toNativeSeparators(backup) << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(RestoreCommand)
