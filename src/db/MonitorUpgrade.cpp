/*
 * Applies the SMS monitor's table changes and sys_params rows in four independently guarded steps.
 * runStep skips a step whose marker row already exists; otherwise it runs the step's change
 * callback inside a Transaction and commits. Each step's rows are built up front as Row lists and
 * written through insertRows, while step 1 also rebuilds SmsRecordTable and step 2 creates
 * ip_task. The steps are chained with &&, so the first failing step stops the rest and its error
 * is the one the caller gets.
 */
#include "MonitorUpgrade.h"

#include "Database.h"
#include "Schema.h"
#include "SysParams.h"
#include "Transaction.h"
#include "core/AppConfig.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

namespace {

// One sys_params row as handed to SysParams::insert; type is the param_type_id, and the first row
// of each step doubles as that step's marker.
struct Row
{
    int type;
    QString name;
    QString value;
    QString remark;
};

// Call-back prefixes of the tele-service's numbering plan (nine and seven digits).
QString callBackPrefix()
{
    return QStringLiteral("125908888");
}

QString conferencePrefix()
{
    return QStringLiteral("1259099");
}

// Stores message when error is given and returns false, so callers can end with return fail(...).
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

bool insertRows(const QSqlDatabase& db, const QList<Row>& rows, QString* error)
{
    for (const Row& row : rows) {
        if (!SysParams::insert(db, row.type, row.name, row.value, row.remark, error))
            return false;
    }
    return true;
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\""))
           + QLatin1Char('"');
}

// Rebuilds SmsRecordTable with a new smsIndex identity, numbering every row afresh in
// its stored order. Columns the program does not know are kept too.
bool rebuildSmsRecordTable(const QSqlDatabase& db, QString* error)
{
    const QString table = QStringLiteral("SmsRecordTable");
    const QString rebuilt = QStringLiteral("SmsRecordTable_rebuild");
    QSqlQuery q(db);
    // Without an old table there is nothing to renumber; the table is simply created from its
    // definition, along with its indexes.
    if (!Schema::tableExists(db, table)) {
        if (!q.exec(Schema::tableDefinition(table)))
            return fail(error, Database::describe(q.lastError()));
        return Schema::createIndexes(db, table, error);
    }

    if (!q.exec(QStringLiteral("pragma table_info(SmsRecordTable)")))
        return fail(error, Database::describe(q.lastError()));
    QList<QPair<QString, QString>> oldColumns; // name, declared type
    while (q.next())
        oldColumns.append({q.value(1).toString(), q.value(2).toString()});
    q.finish();

    // A leftover rebuild table is dropped first; then the new table is created under the temporary
    // name and its column names are read back lowercased, so the check below ignores case.
    if (!q.exec(QStringLiteral("drop table if exists ") + rebuilt)
        || !q.exec(Schema::tableDefinition(table, rebuilt))
        || !q.exec(QStringLiteral("pragma table_info(") + rebuilt + QLatin1Char(')')))
        return fail(error, Database::describe(q.lastError()));
    QStringList newColumns;
    while (q.next())
        newColumns.append(q.value(1).toString().toLower());
    q.finish();

    QStringList copied;
    // smsIndex is left out of the copy, so the new autoincrement key numbers the copied rows
    // afresh in rowid order. An old column that the definition lacks is added with its declared
    // type (or text when it has none), so its data survives.
    for (const auto& [name, type] : oldColumns) {
        if (name.compare(QLatin1String("smsIndex"), Qt::CaseInsensitive) == 0)
            continue;
        if (!newColumns.contains(name.toLower())) {
            const QString add =
                    QStringLiteral("alter table %1 add column %2 %3")
                            .arg(rebuilt, quoted(name), type.isEmpty() ? QStringLiteral("text") : type);
            if (!q.exec(add))
                return fail(error, Database::describe(q.lastError()));
        }
        copied.append(quoted(name));
    }
    const QString columns = copied.join(QLatin1Char(','));
    // With no column to copy, the insert is skipped; the same list fills both %2 slots, so target
    // and source columns match by position.
    if (!copied.isEmpty()
        && !q.exec(QStringLiteral("insert into %1(%2) select %2 from %3 order by rowid")
                           .arg(rebuilt, columns, table)))
        return fail(error, Database::describe(q.lastError()));
    // Dropping the old table also drops its indexes, so they are recreated after the rename puts
    // the rebuilt table under the real name.
    if (!q.exec(QStringLiteral("drop table ") + table)
        || !q.exec(QStringLiteral("alter table %1 rename to %2").arg(rebuilt, table)))
        return fail(error, Database::describe(q.lastError()));
    return Schema::createIndexes(db, table, error);
}

// Creates ip_task only when it is absent; Schema lists no indexes for ip_task, so none are made.
bool createIpTask(const QSqlDatabase& db, QString* error)
{
    const QString table = QStringLiteral("ip_task");
    if (Schema::tableExists(db, table))
        return true;
    QSqlQuery q(db);
    if (!q.exec(Schema::tableDefinition(table)))
        return fail(error, Database::describe(q.lastError()));
    return true;
}

// One guarded step: runs change and marks it, in one transaction, unless marked.
bool runStep(const QSqlDatabase& db, int marker, const QString& description,
             const std::function<bool(QString*)>& change, QString* error, QStringList* doneSteps)
{
    // The marker is checked before any transaction opens, so a step that is already done costs one
    // query and never shows up in doneSteps.
    if (SysParams::exists(db, marker))
        return true;
    Transaction transaction(db);
    if (!transaction.isActive())
        return fail(error, transaction.error());
    // change has already set the error; the transaction is returned from without a commit.
    if (!change(error))
        return false;
    if (!transaction.commit())
        return fail(error, transaction.error());
    // The description is recorded only after the commit succeeds.
    if (doneSteps)
        doneSteps->append(description);
    return true;
}

} // namespace

QString MonitorUpgrade::defaultServiceAddress(const QString& host, const QString& path)
{
    QString base = host.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

bool MonitorUpgrade::run(const QSqlDatabase& db, QString* error, QStringList* doneSteps)
{
    return run(db, AppConfig::current().gatewayHost(), error, doneSteps);
}

bool MonitorUpgrade::run(const QSqlDatabase& db, const QString& host, QString* error, QStringList* doneSteps)
{
    // The same name and remark strings serve both the tele-service rows of step 1 and the
    // SMS-service rows of step 3; only their type ids tell them apart.
    const QString address = QStringLiteral("webservice地址");
    const QString addressRemark = QStringLiteral("webservice的地址");
    const QString user = QStringLiteral("wu");
    const QString password = QStringLiteral("pw");

    // All row lists are built before any step runs, so both service addresses are derived from
    // host even when their steps are skipped.
    const QList<Row> step1 = {
            {SysParams::SendingMethod, QStringLiteral("短信发送方式"), QStringLiteral("0"),
             QStringLiteral("0手机，1移动网关，2电信网关")},
            {SysParams::TeleServiceAddress, address, defaultServiceAddress(host, teleServicePath()),
             addressRemark},
            {SysParams::TeleServiceUser, user, QString(), QString()},
            {SysParams::TeleServicePassword, password, QString(), QString()},
            {SysParams::SmsSuffix, QStringLiteral("SmsEnd"), QString(),
             QStringLiteral("电信网关短信帐号后缀[]")},
    };
    const QList<Row> step2 = {
            {SysParams::IpTaskMarker, QStringLiteral("建立商务助理任务表"), QString(), QString()},
            {SysParams::CallBackPrefix, QStringLiteral("网络电话回拨号前缀"), callBackPrefix(), QString()},
            {SysParams::ConferencePrefix, QStringLiteral("电话会议回拨号前缀"), conferencePrefix(),
             QString()},
    };
    const QList<Row> step3 = {
            {SysParams::SmsServiceAddress, address, defaultServiceAddress(host, smsServicePath()),
             addressRemark},
            {SysParams::SmsServiceUser, user, QString(), QString()},
            {SysParams::SmsServicePassword, password, QString(), QString()},
    };
    const QList<Row> step4 = {
            {SysParams::MobileBillingLength, QStringLiteral("手机单条短信计费长度"), QStringLiteral("70"),
             QString()},
            {SysParams::FixedLineBillingLength, QStringLiteral("小灵通单条短信计费长度"),
             QStringLiteral("58"), QString()},
    };

    // Runs before the steps and outside them, so the SMS indexes are checked on every call; when
    // the table is missing, step 1 creates it with its indexes.
    if (Schema::tableExists(db, QStringLiteral("SmsRecordTable"))
        && !Schema::createIndexes(db, QStringLiteral("SmsRecordTable"), error))
        return false;
    // Inside each callback the structural change comes first and the rows, the marker among them,
    // follow, all under the step's single transaction.
    return runStep(
                   db, SysParams::SendingMethod,
                   QStringLiteral("SMS record ids renumbered, sending method set to phone"),
                   [&](QString* e) { return rebuildSmsRecordTable(db, e) && insertRows(db, step1, e); },
                   error, doneSteps)
           && runStep(
                   db, SysParams::IpTaskMarker, QStringLiteral("task table ip_task and call-back prefixes"),
                   [&](QString* e) { return createIpTask(db, e) && insertRows(db, step2, e); }, error,
                   doneSteps)
           && runStep(
                   db, SysParams::SmsServiceAddress, QStringLiteral("SMS gateway address and account"),
                   [&](QString* e) { return insertRows(db, step3, e); }, error, doneSteps)
           && runStep(
                   db, SysParams::MobileBillingLength, QStringLiteral("billing lengths"),
                   [&](QString* e) { return insertRows(db, step4, e); }, error, doneSteps);
}
