#include "DatabaseDamage.h"

#include "Database.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <atomic>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

struct FileState
{
    QString filePath;
    std::atomic<bool> damaged{false};
};

struct Registry
{
    QMutex mutex;
    // The states live as long as the process: the commit hooks of open connections
    // point at them.
    std::map<QString, std::unique_ptr<FileState>> files;
    std::function<void(const QString&)> listener;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

QString keyOf(const QString& filePath)
{
    return QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
}

FileState* stateFor(const QString& filePath)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const QString key = keyOf(filePath);
    std::unique_ptr<FileState>& slot = r.files[key];
    if (!slot) {
        slot = std::make_unique<FileState>();
        slot->filePath = key;
    }
    return slot.get();
}

thread_local quint64 t_reports = 0;

void logCallback(void*, int code, const char*)
{
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        ++t_reports;
}

// SQLite accepts its error log only before its first use. Everything that opens a
// database links this file, so the log is in place before main() runs.
[[maybe_unused]] const bool logInstalled =
        sqlite3_config(SQLITE_CONFIG_LOG, logCallback, nullptr) == SQLITE_OK;

// The reports counted on this thread when its latest transaction began, and the file
// of that transaction.
thread_local quint64 t_reportsAtTransactionStart = 0;
thread_local const FileState* t_transactionFile = nullptr;

// Whether SQLite reported damage on this thread since the file's latest transaction
// began here; then the file is recorded as damaged.
void noteReportsFor(const FileState* file)
{
    if (t_transactionFile == file && t_reports != t_reportsAtTransactionStart)
        DatabaseDamage::markDamaged(file->filePath);
}

// A statement that runs while no transaction is open starts one (its own, or the one a
// "begin" opens). What SQLite reported since the previous one on this thread belongs to
// that previous transaction: a failed read whose caller went on, a commit that failed.
int noteTransactionStart(unsigned, void* state, void* statement, void*)
{
    if (!sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement))))
        return 0;
    const auto* file = static_cast<const FileState*>(state);
    noteReportsFor(file);
    t_transactionFile = file;
    t_reportsAtTransactionStart = t_reports;
    return 0;
}

// Refuses the commit (SQLite rolls back) of a transaction on a file known to be
// damaged, or during which SQLite reported damage on this thread: the statement that
// met it failed, but its caller may go on and commit the rest.
int refuseCommitWhenDamaged(void* state)
{
    const auto* file = static_cast<const FileState*>(state);
    noteReportsFor(file);
    return file->damaged.load() ? 1 : 0;
}

} // namespace

bool DatabaseDamage::isDamaged(const QString& filePath)
{
    return stateFor(filePath)->damaged.load();
}

void DatabaseDamage::markDamaged(const QString& filePath)
{
    if (stateFor(filePath)->damaged.exchange(true))
        return;
    std::function<void(const QString&)> listener;
    {
        QMutexLocker lock(&registry().mutex);
        listener = registry().listener;
    }
    if (listener)
        listener(keyOf(filePath));
}

bool DatabaseDamage::noteError(const QSqlDatabase& db, const QSqlError& error)
{
    const int code = Database::resultCode(error);
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        markDamaged(db.databaseName());
    return isDamaged(db);
}

void DatabaseDamage::clear(const QString& filePath)
{
    stateFor(filePath)->damaged.store(false);
}

void DatabaseDamage::setListener(std::function<void(const QString&)> listener)
{
    QMutexLocker lock(&registry().mutex);
    registry().listener = std::move(listener);
}

quint64 DatabaseDamage::reportsOnThisThread()
{
    return t_reports;
}

void DatabaseDamage::discardReportsSince(quint64 count)
{
    t_reports = count;
}

bool DatabaseDamage::guard(const QSqlDatabase& db)
{
    sqlite3* handle = Database::sqliteHandle(db);
    if (!handle)
        return false;
    FileState* file = stateFor(db.databaseName());
    sqlite3_commit_hook(handle, refuseCommitWhenDamaged, file);
    return sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, noteTransactionStart, file) == SQLITE_OK;
}
