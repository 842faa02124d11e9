#include "ProgramDatabase.h"

#include "Database.h"
#include "DeliveredState.h"
#include "Schema.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

void removeWithSideFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Builds the delivered database in a side file and moves it into place once it is
// complete, so an interrupted first start never leaves a half-made file behind.
bool createFile(const QString& path, QString* error)
{
    const QString side = path + QStringLiteral(".new");
    removeWithSideFiles(side);
    const QString connection =
            QStringLiteral("velmora-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QString why;
        QSqlDatabase db = Database::open(side, connection, true, &why);
        ok = db.isOpen() && ProgramDatabase::createDelivered(db, &why);
        db.close();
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
    // An empty file holds nothing to lose: it is treated like a missing one.
    if (!info.exists() || info.size() == 0) {
        if (!QDir().mkpath(info.absolutePath()))
            return fail(QStringLiteral("无法创建目录 %1").arg(QDir::toNativeSeparators(info.absolutePath())));
        QString why;
        if (!createFile(path, &why))
            return fail(QStringLiteral("无法创建数据库：%1").arg(why));
        if (created)
            *created = true;
    } else if (isReadOnly(path)) {
        return fail(QStringLiteral("文件是只读的，程序需要写入权限"));
    }

    QString why;
    QSqlDatabase db = Database::open(path, connectionName, false, &why);
    if (!db.isOpen())
        return fail(why);
    if (error)
        error->clear();
    return db;
}
