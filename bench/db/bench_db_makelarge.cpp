// Makes a large program database for the start-up benchmarks:
//   bench_db_makelarge HOME [--customers N] [--phones N] [--sms N]
// (defaults 100000 customers, 300000 phone rows, 1000000 SMS records). The home gets
// a database in the state after first start and login, then the generated rows:
// customers with Chinese names, companies and addresses, their numbers, and for every
// customer the dependent rows a delete has to go through (an extended value, a file, a
// visit, a call, an order, a business record with its value and file).
// An existing database in HOME is refused.
#include "db/CustomerSearchIndex.h"
#include "db/Database.h"
#include "db/MainUpgrade.h"
#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"
#include "db/Schema.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Always returns false, so "return fail(...)" both reports the message and ends generate with a
// failure.
bool fail(QTextStream& err, const QString& what)
{
    err << "bench_db_makelarge: " << what << '\n';
    return false;
}

// Returns an 11-digit number: one of eight 3-digit prefixes plus 8 digits zero-padded. A draw of
// 123 with prefix "138" gives "13800000123".
QString mobile(QRandomGenerator& random)
{
    static const char* const prefixes[] = {"130", "135", "138", "139", "150", "158", "186", "189"};
    return QString::fromLatin1(prefixes[random.bounded(8)])
           + QStringLiteral("%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0'));
}

// Loads the generated rows in one transaction with indexes and search triggers dropped, then
// rebuilds the indexes and the search index and writes the log back into the database file. It
// returns false at the first failing statement, after printing that statement's error to err.
bool generate(const QSqlDatabase& db, int customers, int phones, int sms, QTextStream& out, QTextStream& err)
{
    // A fixed seed gives the same names, numbers and SMS rows for the same counts on every run.
    // Any added or removed draw shifts every value drawn after it.
    QRandomGenerator random(20240101);
    const QDateTime base(QDate(2023, 1, 1), QTime(8, 0));
    static const char* const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    static const char* const givenNames[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊",   "军", "洋",
                                             "勇", "艳", "杰", "娟", "涛", "明", "超", "秀英", "霞", "平"};
    static const char* const cities[] = {"北京市", "上海市", "广州市", "深圳市", "福州市",
                                         "厦门市", "杭州市", "南京市", "武汉市", "成都市"};
    static const char* const streets[] = {"中山路", "人民路", "解放路", "建设路", "朝阳路",
                                          "和平街", "五一路", "八一路", "东风路", "新华路"};
    static const char* const trades[] = {"贸易", "科技", "软件", "食品", "建材", "物流", "电子", "服装"};
    static const char* const statuses[] = {"发送成功", "发送成功", "发送成功",
                                           "接收",     "发送失败", "尚未发送"};
    QSqlQuery q(db);
    q.exec(QStringLiteral("pragma synchronous=off"));
    // Indexes are built once at the end, which is much faster than keeping them up.
    for (const char* index : {"idx_cust_phone_tel", "idx_cust_phone_cust", "idx_cust_info_group",
                              "idx_cust_info_name", "idx_sms_status", "idx_sms_time", "idx_sms_phone"})
        q.exec(QStringLiteral("drop index if exists ") + QLatin1String(index));
    // So is the search index: filled once from the finished tables.
    QString indexError;
    if (!CustomerSearchIndex::dropTriggers(db, &indexError))
        return fail(err, indexError);

    // One transaction holds all inserts and the index builds. No row is committed unless the whole
    // load succeeds.
    Transaction transaction(db);
    if (!transaction.isActive())
        return fail(err, transaction.error());
    QElapsedTimer timer;
    timer.start();

    q.prepare(QStringLiteral(
            "insert into cust_group(group_id,group_name,parent_group,line_no) values(?,?,-1,0)"));
    // Groups 1..20 match the group ids the customers are given below.
    for (int g = 1; g <= 20; ++g) {
        q.bindValue(0, g);
        q.bindValue(1, QStringLiteral("分组%1").arg(g));
        if (!q.exec())
            return fail(err, q.lastError().text());
    }

    QSqlQuery cust(db);
    cust.prepare(
            QStringLiteral("insert into cust_info(cust_id,cust_name,sex,birthday,company,addr,mp1,group_id,"
                           "create_date,update_date,grade_id,company_addr) values(?,?,?,?,?,?,?,?,?,?,?,?)"));
    // One row in each table that follows a customer, keyed by the customer id.
    const QStringList dependents = {
            QStringLiteral("insert into cust_ext_info(cust_id,ext_id,ext_name,ext_value) "
                           "values(:id,1,'爱好','读书')"),
            QStringLiteral(
                    "insert into cust_files(file_id,cust_id,file_desc,file_path) values(:id,:id,'a.doc',"
                    "'files/cust' || :id || 'a.doc')"),
            QStringLiteral(
                    "insert into vis_cust(v_date,cust_ID,cust_name,v_flag) values('2024-01-01',:id,'x',0)"),
            QStringLiteral("insert into call_info(call_id,cust_id,tel) values(:id,:id,'13800000000')"),
            QStringLiteral("insert into orders(order_id,cust_id,amount) values(:id,:id,100)"),
            QStringLiteral(
                    "insert into busi_info(busi_id,cust_id,busi_desc,cust_name) values(:id,:id,'拜访','x')"),
            QStringLiteral("insert into busi_ext_info(busi_id,ext_id,ext_value) values(:id,2,'v')"),
            QStringLiteral(
                    "insert into busi_Files(busi_id,file_path) values(:id,'files/busi' || :id || '.doc')"),
    };
    // Each dependent statement is prepared once and then only rebound with :id for every customer,
    // which avoids preparing it again for each row.
    QList<QSqlQuery> dependentQueries;
    for (const QString& sql : dependents) {
        dependentQueries.append(QSqlQuery(db));
        dependentQueries.last().prepare(sql);
    }
    QSqlQuery phone(db);
    phone.prepare(
            QStringLiteral("insert into cust_phone(Tel,type,cust_id,if_ext,tel_type_id) values(?,?,?,0,0)"));
    int phonesLeft = phones;
    for (int id = 1; id <= customers; ++id) {
        // The names use a running suffix that repeats every 1000 ids: id 1234 gets suffix 234. The
        // random draws here and below run in a fixed order per customer.
        const QString name = QString::fromUtf8(surnames[random.bounded(10)])
                             + QString::fromUtf8(givenNames[random.bounded(20)]) + QString::number(id % 1000);
        // Creation times are one minute apart: id 1 was created at 2023-01-01 08:01.
        const QString created = base.addSecs(id * 60).toString(Database::dateTimeFormat());
        const QString number = mobile(random);
        cust.bindValue(0, id);
        cust.bindValue(1, name);
        cust.bindValue(2, id % 2);
        // The birthday is spread deterministically over the id: id 1 gives 1961-02-02 (1960+1,
        // month 2, day 2).
        cust.bindValue(3, QDate(1960 + id % 40, 1 + id % 12, 1 + id % 28)
                                  .startOfDay()
                                  .toString(Database::dateTimeFormat()));
        // The company name is the city's first two characters, a random trade and a number from id
        // % 5000, so many customers share a company name.
        cust.bindValue(4, QString(QString::fromUtf8(cities[id % 10]).left(2)
                                  + QString::fromUtf8(trades[random.bounded(8)])
                                  + QStringLiteral("有限公司%1").arg(id % 5000)));
        // bounded(1, 500) excludes 500, so house numbers run from 1 to 499.
        cust.bindValue(5, QString(QString::fromUtf8(cities[random.bounded(10)])
                                  + QString::fromUtf8(streets[random.bounded(10)])
                                  + QStringLiteral("%1号").arg(random.bounded(1, 500))));
        cust.bindValue(6, number);
        // Every 21st id gets group -999, and the others get 1 + id % 20: id 20 goes to group 1, id
        // 21 to -999, id 22 to group 3.
        cust.bindValue(7, id % 21 == 0 ? -999 : 1 + id % 20);
        cust.bindValue(8, created);
        cust.bindValue(9, created);
        cust.bindValue(10, 0);
        // The company address depends only on the id: id 1 gets street number 1 and room 102 (1 %
        // 20 + 101).
        cust.bindValue(11, QString(QString::fromUtf8(cities[id % 10]) + QString::fromUtf8(streets[id % 7])
                                   + QStringLiteral("%1号%2室").arg(id % 300).arg(id % 20 + 101)));
        if (!cust.exec())
            return fail(err, cust.lastError().text());
        // Each dependent insert gets the same :id, so every customer has exactly one row in each
        // of the eight tables.
        for (QSqlQuery& dependent : dependentQueries) {
            dependent.bindValue(QStringLiteral(":id"), id);
            if (!dependent.exec())
                return fail(err, dependent.lastError().text());
        }
        // Spread the phone rows evenly over the customers.
        const int share = phonesLeft / (customers - id + 1);
        for (int p = 0; p < share; ++p) {
            // A customer's first phone row repeats the mp1 number. The third row gets type 0 and
            // all others type 1.
            phone.bindValue(0, p == 0 ? number : mobile(random));
            phone.bindValue(1, p == 2 ? 0 : 1);
            phone.bindValue(2, id);
            if (!phone.exec())
                return fail(err, phone.lastError().text());
        }
        phonesLeft -= share;
    }
    out << "customers and phones: " << timer.restart() << " ms\n";

    QSqlQuery record(db);
    record.prepare(
            QStringLiteral("insert into SmsRecordTable(SmsTime,Name,PhoneNumber,SmsContent,Status,CommName,"
                           "retries) values(?,?,?,?,?,?,?)"));
    // Records are 30 s apart from base. qMax keeps bounded's bound at least 1 when customers is 0,
    // so the name is then always the first customer's.
    for (int i = 0; i < sms; ++i) {
        // The status table lists its first entry three times, so about half the records get it.
        // Draw 3 selects the gateway line and draw 4 gets 3 retries.
        const int status = random.bounded(6);
        record.bindValue(0, base.addSecs(i * 30).toString(Database::dateTimeFormat()));
        record.bindValue(1, QStringLiteral("客户%1").arg(1 + random.bounded(qMax(customers, 1))));
        record.bindValue(2, mobile(random));
        record.bindValue(3, QStringLiteral("您好，这是第%1条测试短信。").arg(i));
        record.bindValue(4, QString::fromUtf8(statuses[status]));
        record.bindValue(5, status == 3 ? QStringLiteral("gateway") : QStringLiteral("/dev/ttyUSB0"));
        record.bindValue(6, status == 4 ? 3 : 0);
        if (!record.exec())
            return fail(err, record.lastError().text());
    }
    out << "SMS records: " << timer.restart() << " ms\n";

    QString error;
    for (const char* table : {"cust_phone", "cust_info", "SmsRecordTable"}) {
        // Builds the indexes for these three tables once, after all their rows are in.
        if (!Schema::createIndexes(db, QLatin1String(table), &error))
            return fail(err, error);
    }
    if (!transaction.commit())
        return fail(err, transaction.error());
    // The search index is rebuilt after the commit, from the committed tables.
    if (!CustomerSearchIndex::rebuild(db, &error))
        return fail(err, error);
    out << "indexes, search index and commit: " << timer.restart() << " ms\n";
    q.exec(QStringLiteral("pragma synchronous=normal"));
    // Truncating the write-ahead log moves its contents into the database file, so the file alone
    // holds the whole database.
    q.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    int customers = 100000, phones = 300000, sms = 1000000;
    QString home;
    // A count flag takes the next argument as its value. The first argument without a leading dash
    // becomes the home. A second home, an unknown flag, a flag with no value, a value that is not
    // a number, or a negative count stops with usage and exit code 2.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        int* target = a == QLatin1String("--customers") ? &customers
                      : a == QLatin1String("--phones")  ? &phones
                      : a == QLatin1String("--sms")     ? &sms
                                                        : nullptr;
        bool ok = true;
        if (target && i + 1 < args.size())
            *target = args.at(++i).toInt(&ok);
        else if (!target && home.isEmpty() && !a.startsWith(QLatin1Char('-')))
            home = a;
        else
            ok = false;
        if (!ok || customers < 0 || phones < 0 || sms < 0) {
            err << "usage: bench_db_makelarge HOME [--customers N] [--phones N] [--sms N]\n";
            return 2;
        }
    }
    if (home.isEmpty()) {
        err << "usage: bench_db_makelarge HOME [--customers N] [--phones N] [--sms N]\n";
        return 2;
    }
    // An existing database is never overwritten, and the program exits with 1 without touching it.
    if (QFile::exists(ProgramDatabase::filePath(home))) {
        err << "bench_db_makelarge: " << ProgramDatabase::filePath(home) << " exists already\n";
        return 1;
    }
    QElapsedTimer total;
    total.start();
    QString error;
    {
        QSqlDatabase db = ProgramDatabase::open(home, QStringLiteral("makelarge"), &error);
        if (!db.isOpen() || !MainUpgrade::run(db, &error) || !MonitorUpgrade::run(db, &error)) {
            err << "bench_db_makelarge: " << error << '\n';
            return 1;
        }
        if (!generate(db, customers, phones, sms, out, err))
            return 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("makelarge"));
    out << "made " << ProgramDatabase::filePath(home) << " with " << customers << " customers, " << phones
        << " phone rows, " << sms << " SMS records in " << total.elapsed() << " ms\n";
    return 0;
}
