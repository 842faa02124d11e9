#include "Database.h"

#include "util/Clock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

namespace {

QString textArg(sqlite3_value* value)
{
    // sqlite3_value_text gives null for an SQL NULL, which becomes a null QString. Numbers arrive
    // already converted to text by SQLite.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text) : QString();
}

// Reads the date texts the program writes and the ones users type.
QDateTime parseDateTime(const QString& raw)
{
    const QString text = raw.trimmed();
    // QDateTime::fromString must match the whole text, so a text with a date but no time fails
    // every format here and falls through to the date-only list below. The zero-padded forms come
    // before the single-digit ones.
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-M-d H:m:s",
                                          "yyyy-MM-dd HH:mm",    "yyyy-M-d H:m",       "yyyy/M/d H:m:s",
                                          "yyyy/M/d H:m",        "yyyyMMddHHmmss"};
    for (const char* format : formats) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    // A bare date becomes that day at midnight. If no format matches, the result is invalid and
    // callers answer NULL.
    static const char* const dateFormats[] = {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd", "yyyy.M.d"};
    for (const char* format : dateFormats) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return {};
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void cdateFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // NULL stays NULL, and unparseable text also gives NULL rather than an error, so cdate only
    // normalises texts it can read.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QDateTime dt = parseDateTime(textArg(argv[0]));
    if (!dt.isValid()) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, dt.toString(Database::dateTimeFormat()));
}

void nowFunction(sqlite3_context* context, int, sqlite3_value**)
{
    // now reads Clock on every call, so it is registered as non-deterministic and each evaluation
    // sees the current time.
    resultText(context, Clock::now().toString(Database::dateTimeFormat()));
}

void dateFunction(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, QDateTime(Clock::today(), QTime(0, 0)).toString(Database::dateTimeFormat()));
}

// Part 0 answers the year, 1 the month and any other value the day. A NULL argument becomes empty
// text, fails to parse and gives NULL.
template <int Part>
void datePartFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const QDateTime dt = parseDateTime(textArg(argv[0]));
    if (!dt.isValid()) {
        sqlite3_result_null(context);
        return;
    }
    const QDate d = dt.date();
    sqlite3_result_int(context, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

void lenFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Counts UTF-16 code units of the decoded text, so a character outside the Basic Multilingual
    // Plane counts as 2.
    sqlite3_result_int(context, static_cast<int>(textArg(argv[0]).size()));
}

} // namespace

bool Database::registerJetFunctions(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Only the QSQLITE driver exposes its handle as "sqlite3*". With any other driver nothing is
    // registered and false is returned.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.data());
    if (!sqlite)
        return false;
    struct Function
    {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    const Function functions[] = {
            {"cdate", 1, cdateFunction, true},       {"now", 0, nowFunction, false},
            {"date", 0, dateFunction, false},        {"year", 1, datePartFunction<0>, true},
            {"month", 1, datePartFunction<1>, true}, {"day", 1, datePartFunction<2>, true},
            {"len", 1, lenFunction, true},
    };
    for (const Function& f : functions) {
        // SQLITE_DETERMINISTIC allows SQLite to use a function in indexes and to evaluate it once
        // per statement, so now and date leave it off.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The first failure stops the loop, and the functions registered before it stay
        // registered.
        if (sqlite3_create_function_v2(sqlite, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                       nullptr)
            != SQLITE_OK)
            return false;
    }
    return true;
}

QString Database::rewriteJet(const QString& sql)
{
    // Only a top at the very start of the statement is rewritten, and a trailing semicolon is
    // dropped. Example: "select top 5 * from t;" becomes "select * from t limit 5".
    static const QRegularExpression top(
            QStringLiteral(R"(^(\s*select\s+(?:distinct\s+)?)top\s+(\d+)\s+(.*?)\s*;?\s*$)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = top.match(sql);
    if (!m.hasMatch())
        return sql;
    return m.captured(1) + m.captured(3) + QStringLiteral(" limit ") + m.captured(2);
}

QSqlDatabase Database::open(const QString& filePath, const QString& connectionName, bool createIfMissing,
                            QString* error)
{
    // An existing connection name is reused and closed first, so opening it again can point it at
    // another file.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                              ? QSqlDatabase::database(connectionName, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.close();
    // The connection returned on failure is still registered but closed.
    const auto fail = [&](const QString& why) {
        db.close();
        if (error)
            *error = why;
        return db;
    };

    const QFileInfo info(filePath);
    const bool existed = info.exists();
    // Existence is checked before open() because SQLite creates a missing file when it opens it.
    if (!existed && !createIfMissing)
        return fail(QStringLiteral("数据库文件不存在：%1").arg(filePath));

    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        return fail(db.lastError().text());

    // A file that is not an SQLite database opens fine; the first read finds out, and
    // SQLite also refuses a file shorter than its header says (pages still waiting in the
    // write-ahead log counted). The file is looked at through SQLite only: opening and
    // closing it any other way would drop every POSIX lock this process holds on it, and
    // another process would then take itself for the last user and delete our log.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master")))
        return fail(QStringLiteral("文件已损坏（%1）").arg(probe.lastError().databaseText()));
    probe.finish();

    if (!existed)
        QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QSqlQuery pragma(db);
    // WAL lets the send thread write while the windows read. A read-only file keeps its
    // journal mode: changing it would need a write.
    if (QFileInfo(filePath).isWritable())
        pragma.exec(QStringLiteral("pragma journal_mode=wal"));
    pragma.exec(QStringLiteral("pragma synchronous=normal"));
    if (!registerJetFunctions(db))
        return fail(QStringLiteral("无法注册数据库函数"));
    if (error)
        error->clear();
    return db;
}
