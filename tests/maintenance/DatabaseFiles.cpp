/*
 * Test helpers that prepare and read SQLite program database files. A delivered database is built
 * once per page size through ProgramDatabase::createDelivered and cached in a temporary directory.
 * create and createLive copy that file to a target and add a marker row, and create also sets the
 * admin password. markers reads the marker texts back through a read-only connection, and addRows
 * appends numbered unsent rows in one write-ahead-log transaction. Every connection gets a unique
 * name and is removed once its work is done.
 */
#include "DatabaseFiles.h"

#include "db/Database.h"
#include "db/ProgramDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Runs fn on a connection of its own that is gone afterwards.
template <typename Fn>
void withConnection(const QString& path, bool create, Database::Journal journal, Fn fn)
{
    // A fresh UUID name keeps this connection apart from any other connection open on the same
    // file.
    const QString name = QUuid::createUuid().toString();
    {
        QString error;
        QSqlDatabase db = Database::open(path, name, create, &error, journal);
        fn(db, error);
        db.close();
    }
    // removeDatabase comes after the scope ends, so no QSqlDatabase handle still refers to the
    // connection.
    QSqlDatabase::removeDatabase(name);
}

void insertMarker(const QSqlDatabase& db, const QString& marker)
{
    QSqlQuery q(db);
    // The marker is stored in SmsContent of a received row, where markers() reads it back.
    q.prepare(QStringLiteral("insert into SmsRecordTable(SmsContent,Status) values(?,'接收')"));
    q.addBindValue(marker);
    QVERIFY(q.exec());
}

// Building the delivered state (reference data included) takes a while: it is built
// once per page size and copied.
QString delivered(int pageSize)
{
    // Static so the cached files outlive each call and last until the test process ends.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("delivered-%1.db").arg(pageSize));
    if (QFile::exists(path))
        return path;
    withConnection(path, true, Database::Journal::Rollback, [&](QSqlDatabase& db, const QString& error) {
        QVERIFY2(db.isOpen(), qPrintable(error));
        QSqlQuery q(db);
        // SQLite fixes the page size once tables are written, so it has to be set before
        // createDelivered runs; 0 keeps SQLite's default.
        if (pageSize > 0)
            QVERIFY(q.exec(QStringLiteral("pragma page_size=%1").arg(pageSize)));
        QString why;
        QVERIFY2(ProgramDatabase::createDelivered(db, &why), qPrintable(why));
    });
    return path;
}

void copyFixture(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy does not overwrite an existing file, so any old target is removed first.
    QFile::remove(to);
    QVERIFY(QFile::copy(from, to));
    // The copy is made readable and writable by its owner, whatever permissions the cached file
    // has.
    QVERIFY(QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

} // namespace

void DatabaseFiles::create(const QString& path, const QString& marker, const QString& adminPassword,
                           int pageSize)
{
    copyFixture(delivered(pageSize), path);
    withConnection(path, false, Database::Journal::Rollback, [&](QSqlDatabase& db, const QString& error) {
        QVERIFY2(db.isOpen(), qPrintable(error));
        QSqlQuery q(db);
        insertMarker(db, marker);
        // Only the row with user_id 0 gets the caller's password.
        q.prepare(QStringLiteral("update Users set passwd=? where user_id=0"));
        q.addBindValue(adminPassword);
        QVERIFY(q.exec());
    });
}

void DatabaseFiles::createLive(const QString& homePath, const QString& marker)
{
    // The file goes where ProgramDatabase::filePath puts it under homePath and is opened the way
    // the program opens it, rather than through Database::open.
    copyFixture(delivered(0), ProgramDatabase::filePath(homePath));
    const QString name = QUuid::createUuid().toString();
    {
        QString error;
        QSqlDatabase db = ProgramDatabase::open(homePath, name, &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        insertMarker(db, marker);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QStringList DatabaseFiles::markers(const QString& path)
{
    // Read only, so that looking changes nothing (not even the journal mode).
    QStringList result{QStringLiteral("<unreadable>")};
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("select SmsContent from SmsRecordTable order by smsIndex"))) {
            result.clear();
            while (q.next())
                result << q.value(0).toString();
        }
        // The statement is finished before the connection is closed.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

void DatabaseFiles::addRows(const QString& path, int count)
{
    withConnection(
            path, false, Database::Journal::WriteAheadLog, [&](QSqlDatabase& db, const QString& error) {
                QVERIFY2(db.isOpen(), qPrintable(error));
                QVERIFY(db.transaction());
                QSqlQuery q(db);
                q.prepare(QStringLiteral(
                        "insert into SmsRecordTable(SmsContent,Status,PhoneNumber) values(?,'尚未发送',?)"));
                for (int i = 0; i < count; ++i) {
                    q.addBindValue(QStringLiteral("短信 %1").arg(i));
                    // Each number is 1380000 followed by i padded to four digits, so row 7 gets
                    // 13800000007.
                    q.addBindValue(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
                    QVERIFY(q.exec());
                }
                QVERIFY(db.commit());
            });
}
