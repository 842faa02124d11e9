/*
 * Builds a program home for the customer benchmarks and reads the process's memory. make opens the
 * program database, runs both upgrades, drops the search index triggers, fills every table in one
 * transaction with recursive SQL, commits, rebuilds the search index once from the finished
 * tables, and runs analyze last so the planner sees the full tables. The helper run lets one
 * shared map of named values serve every statement. Every checked step that fails makes make
 * return a default-constructed QSqlDatabase, which callers test with isOpen.
 */
#include "CustomerBenchHome.h"

#include "db/CustomerSearchIndex.h"
#include "db/MainUpgrade.h"
#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"
#include "db/Transaction.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <sys/resource.h>

namespace {

// Runs one statement with the named values it uses.
bool run(QSqlQuery& q, const QString& sql, const QVariantMap& values, QString* error)
{
    q.prepare(sql);
    // Only placeholders the statement contains are bound, so statements that use :customers,
    // :group, both or neither all take the same map. The test is a plain substring match, so a key
    // must not also appear inside a longer placeholder name in the same statement.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (sql.contains(it.key()))
            q.bindValue(it.key(), it.value());
    if (q.exec())
        return true;
    *error = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

} // namespace

namespace CustomerBenchHome {

QSqlDatabase make(const QString& home, const QString& connectionName, int customers, QString* error)
{
    QSqlDatabase db = ProgramDatabase::open(home, connectionName, error);
    // The checks short-circuit: a failed open skips both upgrades, and a failed main upgrade skips
    // the monitor upgrade.
    if (!db.isOpen() || !MainUpgrade::run(db, error) || !MonitorUpgrade::run(db, error))
        return {};
    // The search index is filled once at the end, which is much faster than by its triggers.
    if (!CustomerSearchIndex::dropTriggers(db, error))
        return {};
    Transaction transaction(db);
    if (!transaction.isActive()) {
        *error = transaction.error();
        return {};
    }
    QSqlQuery q(db);
    // The counter always yields i = 1 from its base row, so customers of 0 or 1 both give exactly
    // one customer. With 100000 it gives i = 1..100000. Each customer gets three numbers. For i =
    // 1 they are '13900007919' ('00000000' || 7919 cut to its last 8 digits), '15800104729' and
    // the type-0 number '05910000031'.
    const QString rows = QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i<:customers) ");
    const QVariantMap values = {{QStringLiteral(":customers"), customers},
                                {QStringLiteral(":group"), benchGroup}};
    const QStringList statements = {
            QStringLiteral("insert into cust_group(group_id, group_name, parent_group) values(:group, "
                           "'大客户', -1)"),
            rows
                    + QStringLiteral(
                            "insert into cust_info(cust_id, cust_name, sex, company, addr, company_addr, "
                            "group_id, create_date, remark) select i, '客户' || i, i % 2, '公司' || (i % "
                            "5000), "
                            "'地址' || i || '号', '', :group, '2024-01-01 08:00:00', '' from n"),
            rows
                    + QStringLiteral("insert into cust_phone(Tel, type, cust_id, if_ext) select '139' || "
                                     "substr('00000000' || (i * 7919 % 100000000), -8), 1, i, 0 from n"),
            rows
                    + QStringLiteral("insert into cust_phone(Tel, type, cust_id, if_ext) select '158' || "
                                     "substr('00000000' || (i * 104729 % 100000000), -8), 1, i, 0 from n"),
            rows
                    + QStringLiteral("insert into cust_phone(Tel, type, cust_id, if_ext) select '0591' || "
                                     "substr('0000000' || (i * 31 % 10000000), -7), 0, i, 0 from n"),
            QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<8) "
                           "insert into cust_ext_object(Ext_id, ext_name, ifTel, ext_filed_type, VALUE_TYPE, "
                           "colheight) select i, '扩展' || i, 0, 0, i % 7, 20 + i * 5 from n"),
            QStringLiteral("insert into cust_ext_info(cust_id, ext_id, ext_name, ext_value) "
                           "select 1, Ext_id, ext_name, '' from cust_ext_object"),
            QStringLiteral(
                    "with recursive n(i) as (select 1 union all select i+1 from n where i<5) "
                    "insert into cust_files(file_id, cust_id, file_desc, file_path) "
                    "select i, 1, '报价' || i || '.doc', 'files/cust' || i || '报价' || i || '.doc' from n"),
            QStringLiteral(
                    "with recursive n(i) as (select 1 union all select i+1 from n where i<30) "
                    "insert into busi_info(busi_id, cust_id, cust_name, busi_desc, begin_time, end_time) "
                    "select i, 1, '客户1', '第' || i || '次拜访', '2024-01-01 09:00:00', "
                    "'2024-01-01 10:00:00' from n"),
    };
    // The statements run in list order, and the order matters: the cust_ext_info insert copies
    // whatever rows the cust_ext_object insert just before it wrote.
    for (const QString& statement : statements)
        if (!run(q, statement, values, error))
            return {};
    if (!transaction.commit()) {
        *error = transaction.error();
        return {};
    }
    // The rebuild runs after the commit, on the committed rows, taking the place of the triggers
    // dropped above.
    if (!CustomerSearchIndex::rebuild(db, error))
        return {};
    q.exec(QStringLiteral("analyze"));
    return db;
}

// A status line reads like "VmRSS:  51200 kB": skipping the 6-character tag, trimming and taking
// the first field gives 51200, which becomes 50.0 MB. Returns 0 when the file or the line is
// missing.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double peakMegabytes()
{
    // Zero-initialised, so an unchecked getrusage failure yields 0 rather than garbage. On Linux
    // ru_maxrss is in kilobytes and is the process's high-water mark since it started, not the
    // current size.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace CustomerBenchHome
