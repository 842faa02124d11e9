#include "ProgramDatabase.h"

#include "Database.h"
#include "DatabaseDamage.h"
#include "DeliveredState.h"
#include "Schema.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>

namespace {

QSqlDatabase closedConnection(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                              ? QSqlDatabase::database(connectionName, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.close();
    return db;
}

QString cannotOpen(const QString& path, const QString& why)
{
    return QStringLiteral("数据库文件 %1 无法打开：%2").arg(QDir::toNativeSeparators(path), why);
}

// A file the program cannot write is refused rather than opened read-only: every
// window and the sender write to the database, and would fail one by one. The mode's
// write bits are checked as well as access(), so a file marked read-only counts as
// such even for root, whom the system would let write it (WriteUser is left out for
// the same reason: Qt derives it from access()).
bool isReadOnly(const QString& path)
{
    const QFileInfo info(path);
    const QFileDevice::Permissions writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & writeBits);
}

const char* const sideFileSuffixes[] = {"-wal", "-shm", "-journal"};

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const char* suffix : sideFileSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

bool hasSideFiles(const QString& path)
{
    for (const char* suffix : sideFileSuffixes) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            return true;
    }
    return false;
}

// Builds the delivered database in a side file and moves it into place once it is
// complete, so an interrupted or failed first start never leaves a half-made file
// behind. The side file keeps a rollback journal: a commit is then on the disk in the
// file itself, while a write-ahead log could still hold part of it when the file is
// moved (and be left behind beside it).
bool createFile(const QString& path, QString* error)
{
    const QString side = path + QStringLiteral(".new");
    removeWithSideFiles(side);
    const QString connection =
            QStringLiteral("velmora-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QString why;
        QSqlDatabase db = Database::open(side, connection, true, &why, Database::Journal::Rollback);
        ok = db.isOpen() && ProgramDatabase::createDelivered(db, &why);
        db.close();
        if (ok && hasSideFiles(side)) {
            ok = false;
            why = QStringLiteral("数据库未能完整写入");
        }
        if (!ok && error)
            *error = why;
    }
    QSqlDatabase::removeDatabase(connection);
    if (ok) {
        QFile::setPermissions(side, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // rename(2) replaces an empty file left at the path in one step.
        ok = std::rename(QFile::encodeName(side).constData(), QFile::encodeName(path).constData()) == 0;
        if (!ok && error)
            *error = QStringLiteral("无法写入数据目录");
    }
    if (!ok)
        removeWithSideFiles(side);
    return ok;
}

// A file at most this large is checked page by page (pragma quick_check) when a process
// first opens it. Measured on this project's databases: about 25 ms for the delivered
// 5 MB file and 80-100 ms for an 18 MB one on a busy two-core machine (warm cache); a
// 230 MB file takes about a second, too long for every start and every velmora-cli
// command. In a larger file damage is found when a statement reads the damaged page,
// and writing stops then (DatabaseDamage).
constexpr qint64 QuickCheckLimitBytes = 16 * 1024 * 1024;

// Whether this process still has to check the file: once per file and process, so the
// send thread's connection does not repeat the check the start-up made.
bool firstOpenInProcess(const QString& path)
{
    static QMutex mutex;
    static QSet<QString> checked;
    QMutexLocker lock(&mutex);
    const QString key = QFileInfo(path).absoluteFilePath();
    if (checked.contains(key))
        return false;
    checked.insert(key);
    return true;
}

// Empty when the file is sound; otherwise why not. A damaged file is recorded as such.
QString quickCheck(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma quick_check(1)"))) {
        const QSqlError error = q.lastError();
        return DatabaseDamage::noteError(db, error) ? DatabaseDamage::message()
                                                    : Database::describe(db, error);
    }
    if (q.next() && q.value(0).toString() == QLatin1String("ok"))
        return {};
    DatabaseDamage::markDamaged(db.databaseName());
    return DatabaseDamage::message();
}

// Tables every version of the program's database has held.
bool hasProgramTables(const QSqlDatabase& db)
{
    for (const char* table : {"Users", "sys_params", "cust_info", "cust_group"}) {
        if (!Schema::tableExists(db, QLatin1String(table)))
            return false;
    }
    return true;
}

} // namespace

QString ProgramDatabase::filePath(const QString& homePath)
{
    return QDir(homePath).filePath(Database::relativeFilePath());
}

bool ProgramDatabase::createDelivered(const QSqlDatabase& db, QString* error)
{
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    if (!Schema::create(db, error) || !DeliveredState::populate(db, error))
        return false;
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    return true;
}

QSqlDatabase ProgramDatabase::open(const QString& homePath, const QString& connectionName, QString* error,
                                   bool* created)
{
    if (created)
        *created = false;
    const QString path = filePath(homePath);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = cannotOpen(path, why);
        return closedConnection(connectionName);
    };
    if (homePath.isEmpty())
        return fail(QStringLiteral("程序目录不可用"));

    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("该路径不是文件"));
    bool made = false;
    // An empty file holds nothing to lose: it is treated like a missing one.
    if (!info.exists() || info.size() == 0) {
        const QString folder = info.absolutePath();
        const bool folderExisted = QFileInfo::exists(folder);
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("无法创建目录 %1").arg(QDir::toNativeSeparators(folder)));
        QString why;
        if (!createFile(path, &why)) {
            if (!folderExisted)
                QDir().rmdir(folder);
            return fail(QStringLiteral("无法创建数据库：%1").arg(why));
        }
        made = true;
    } else if (isReadOnly(path)) {
        return fail(QStringLiteral("文件是只读的，程序需要写入权限"));
    }

    const bool check = !made && info.size() <= QuickCheckLimitBytes && firstOpenInProcess(path);
    const auto accept = [check](const QSqlDatabase& db) {
        if (check) {
            const QString damage = quickCheck(db);
            if (!damage.isEmpty())
                return damage;
        }
        return hasProgramTables(db) ? QString()
                                    : QStringLiteral("这不是 VelmoraSMS 的数据库（缺少程序的数据表）");
    };
    QString why;
    QSqlDatabase db =
            Database::open(path, connectionName, false, &why, Database::Journal::WriteAheadLog, accept);
    if (!db.isOpen())
        return fail(why);
    if (created)
        *created = made;
    if (error)
        error->clear();
    return db;
}
