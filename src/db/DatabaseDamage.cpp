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
    std::unique_ptr<FileState>& slot = r.files[keyOf(filePath)];
    if (!slot)
        slot = std::make_unique<FileState>();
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

int refuseCommitWhenDamaged(void* state)
{
    return static_cast<FileState*>(state)->damaged.load() ? 1 : 0;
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

bool DatabaseDamage::guard(const QSqlDatabase& db)
{
    sqlite3* handle = Database::sqliteHandle(db);
    if (!handle)
        return false;
    sqlite3_commit_hook(handle, refuseCommitWhenDamaged, stateFor(db.databaseName()));
    return true;
}
