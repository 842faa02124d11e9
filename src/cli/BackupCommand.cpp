/*
 * Implements the backup subcommand. It checks its arguments, finds the program home, refuses an
 * existing target unless --overwrite is given, and copies the program database with
 * DatabaseBackup. The exit code is 2 for bad usage, 1 for any other failure and 0 on success.
 */
#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "maintenance/DatabaseBackup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The backup window's copy: consistent while the program and the engine keep working.
class BackupCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("backup"); }
    QString synopsis() const override { return QStringLiteral("backup FILE [--overwrite]"); }
    QString summary() const override
    {
        return QStringLiteral("save a consistent copy of the database as FILE, even while it is in use");
    }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QStringList rest = args;
        // The flag may stand anywhere. For example, "--overwrite out.db" leaves rest as ["out.db"]
        // with overwrite true.
        const bool overwrite = rest.removeAll(QStringLiteral("--overwrite")) > 0;
        if (rest.size() != 1 || rest.constFirst().startsWith(u'-')) {
            err << "usage: velmora-cli " << synopsis() << '\n';
            return 2;
        }
        const QString home = ProgramHome::path();
        if (home.isEmpty()) {
            err << "velmora-cli backup: no usable program home (check VELMORA_HOME)\n";
            return 1;
        }
        // A relative name is made absolute against the current directory, so the existence check,
        // the copy and the messages all use the same full path.
        const QString target = QFileInfo(rest.constFirst()).absoluteFilePath();
        // The window asks before it overwrites; here the caller says so beforehand.
        if (QFileInfo::exists(target) && !overwrite) {
            err << "velmora-cli backup: 文件已经存在：" << QDir::toNativeSeparators(target)
                << " (--overwrite replaces it)\n";
            return 1;
        }
        const QString error = DatabaseBackup::copy(ProgramDatabase::filePath(home), target);
        // An empty error string means the copy succeeded.
        if (!error.isEmpty()) {
            err << "velmora-cli backup: " << DatabaseBackup::failureMessage(error) << '\n';
            return 1;
        }
        out << "备份成功！\t" << QDir::toNativeSeparators(target) << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(BackupCommand)
