/*
 * Fills a newly created database with its delivered rows: the administrator, the default group,
 * the sys_params lists, switches and templates, the holidays, and reference tables read from
 * embedded tab-separated resources. populate calls the helpers in a fixed order. The first
 * prepare, bind or step that fails throws a Failure carrying Database::describe text, which
 * populate turns into false and the error text. No transaction is opened here, so rows inserted
 * before a failure stay unless the caller's transaction rolls them back.
 */
#include "DeliveredState.h"

#include "Database.h"
#include "SysParams.h"
#include "util/Clock.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

// Resources of a static library must be registered by name, from the global namespace.
static void initReferenceDataResource()
{
    Q_INIT_RESOURCE(refdata);
}

namespace {

// Thrown by every helper in this file and caught only in populate, so one failure aborts all the
// inserts that come after it.
struct Failure
{
    QString message;
};

QSqlQuery prepared(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw Failure{Database::describe(q.lastError())};
    return q;
}

void execWith(QSqlQuery& q, const QVariantList& values)
{
    // Values are bound by position: element 0 fills the first "?", and so on.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw Failure{Database::describe(q.lastError())};
}

QList<QByteArrayView> splitTabs(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    // Every tab splits the line, so empty fields are kept. "a\t\tb" gives three fields, "a", ""
    // and "b", and a line without a tab gives one field. The views point into line.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line.at(i) == '\t') {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// Calls f for each non-comment line of an embedded data file.
template <typename F>
void forEachLine(const QString& resource, F f)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("缺少内置数据 %1").arg(resource)};
    // The whole file stays in data while f runs, because the views passed to f point into it.
    const QByteArray data = file.readAll();
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        // A last line without a trailing line feed is still handed to f.
        if (end < 0)
            end = data.size();
        const QByteArrayView line = QByteArrayView(data).sliced(start, end - start);
        start = end + 1;
        // Empty lines and lines starting with '#' are skipped.
        if (!line.isEmpty() && line.at(0) != '#')
            f(splitTabs(line));
    }
}

QString text(QByteArrayView v)
{
    return QString::fromUtf8(v);
}

void insertUsers(const QSqlDatabase& db, const QString& now)
{
    QSqlQuery q = prepared(db, QStringLiteral("insert into Users(user_id,user_name,passwd,create_time,"
                                              "update_time,remark) values(?,?,?,?,?,?)"));
    // The creation and update times are the same timestamp, and passwd is an empty string.
    execWith(q, {DeliveredState::AdminUserId, DeliveredState::adminUserName(), QString(), now, now,
                 QStringLiteral("系统管理员")});
}

void insertGroups(const QSqlDatabase& db)
{
    QSqlQuery q = prepared(
            db, QStringLiteral(
                        "insert into cust_group(group_id,group_name,parent_group,line_no) values(?,?,?,?)"));
    execWith(q, {DeliveredState::DefaultGroupId, DeliveredState::defaultGroupName(), -1, 0});
}

void insertParams(const QSqlDatabase& db)
{
    struct List
    {
        int type;
        const char* name;
        std::initializer_list<const char*> entries;
    };
    // Every entry becomes its own row with the list's type and name. For example, the
    // payment-method list yields five rows.
    const List lists[] = {
            {SysParams::BusinessTypes,
             "来往类型",
             {"电话联系", "上门拜访", "来访接待", "邮件往来", "短信联系", "售后服务"}},
            {SysParams::PaymentMethods, "付款方式", {"现金", "银行转账", "支票", "刷卡", "网上支付"}},
            {SysParams::Departments,
             "部门",
             {"总经理办公室", "销售部", "市场部", "客服部", "财务部", "技术部"}},
            {SysParams::CustomerGrades, "客户级别", {"普通客户", "重要客户", "VIP客户", "潜在客户"}},
            {SysParams::PhoneAttributes, "电话号码属性", {"办公", "家庭", "个人", "其他"}},
            {SysParams::ShippingCompanies,
             "货运公司",
             {"中国邮政", "顺丰速运", "圆通速递", "中通快递", "申通快递", "韵达快递"}},
            {SysParams::OrderStates, "订单状态", {"新订单", "已确认", "已发货", "已完成", "已取消"}},
    };
    struct Single
    {
        int type;
        const char* name;
        const char* value;
    };
    // Each single is one row. The $...$ markers in the templates are stored as written.
    const Single singles[] = {
            {SysParams::BirthdayReminder, "生日提醒", "1"},
            {SysParams::HolidayReminder, "节日提醒", "1"},
            {SysParams::HolidayTemplate, "节日短信", "值此$节日名称$来临之际，祝您节日快乐，万事如意！"},
            {SysParams::BirthdayTemplate, "生日短信", "祝您生日快乐！愿您在新的一岁里身体健康，心想事成！"},
            {SysParams::GeneralTemplate1, "其他短信模板1",
             "尊敬的$姓名$$性别$，感谢您一直以来的支持与信任，祝您工作顺利，生活愉快！"},
            {SysParams::GeneralTemplate2, "其他短信模板2",
             "尊敬的客户，您订购的商品已经发出，请注意查收。如有疑问，欢迎随时与我们联系。"},
            {SysParams::GeneralTemplate3, "其他短信模板3",
             "温馨提示：近期天气多变，请注意增减衣物，保重身体！"},
            {SysParams::GeneralTemplate4, "其他短信模板4",
             "感谢您的来电，我们会尽快为您处理，祝您生活愉快！"},
    };
    // One statement is prepared once and bound again for every row of both arrays. remark is
    // always an empty QString.
    QSqlQuery q =
            prepared(db, QStringLiteral("insert into sys_params(param_type_id,param_name,param_value,remark) "
                                        "values(?,?,?,?)"));
    for (const List& list : lists) {
        for (const char* entry : list.entries)
            execWith(q, {list.type, QString::fromUtf8(list.name), QString::fromUtf8(entry), QString()});
    }
    for (const Single& s : singles)
        execWith(q, {s.type, QString::fromUtf8(s.name), QString::fromUtf8(s.value), QString()});
}

void insertHolidays(const QSqlDatabase& db)
{
    struct Holiday
    {
        const char* name;
        int month;
        int day;
    };
    const Holiday holidays[] = {
            {"元旦", 1, 1},          {"情人节", 2, 14}, {"妇女节", 3, 8},   {"植树节", 3, 12},
            {"消费者权益日", 3, 15}, {"愚人节", 4, 1},  {"劳动节", 5, 1},   {"青年节", 5, 4},
            {"护士节", 5, 12},       {"儿童节", 6, 1},  {"建党节", 7, 1},   {"建军节", 8, 1},
            {"教师节", 9, 10},       {"国庆节", 10, 1}, {"平安夜", 12, 24}, {"圣诞节", 12, 25},
    };
    QSqlQuery q =
            prepared(db, QStringLiteral("insert into resource_group(GROUP_ID,GROUP_NAME,PARENT_GROUP_ID,"
                                        "line_no) values(?,?,?,?)"));
    // Ids start at 1 and follow the array order. The month and the day go into PARENT_GROUP_ID and
    // line_no.
    int id = 1;
    for (const Holiday& h : holidays)
        execWith(q, {id++, QString::fromUtf8(h.name), h.month, h.day});
}

// The tens of thousands of ranges go straight through SQLite's own statement API:
// binding through QSqlQuery costs several times as much per row.
class BulkInsert
{
public:
    BulkInsert(const QSqlDatabase& db, const char* sql)
    {
        // The raw handle is obtained the same way as in Database::registerJetFunctions. Without a
        // QSQLITE connection, or when prepare fails, the constructor throws.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.data());
        if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw Failure{
                    m_db ? Database::describe(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)))
                         : QStringLiteral("无数据库连接")};
    }
    ~BulkInsert() { sqlite3_finalize(m_statement); }
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void bindText(int column, const QByteArray& utf8)
    {
        // SQLITE_TRANSIENT copies the bytes, so the QByteArray only has to live until this call
        // returns.
        sqlite3_bind_text(m_statement, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bindInt(int column, qint64 value) { sqlite3_bind_int64(m_statement, column, value); }
    void step()
    {
        const int rc = sqlite3_step(m_statement);
        // The reset happens even when the step failed, so the statement can run again. Bindings
        // survive the reset and are overwritten for the next row.
        sqlite3_reset(m_statement);
        if (rc != SQLITE_DONE)
            throw Failure{Database::describe(rc, QString::fromUtf8(sqlite3_errmsg(m_db)))};
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

void insertMobileRanges(const QSqlDatabase& db)
{
    struct Place
    {
        QByteArray province, city, areaCode;
    };
    QList<Place> places;
    QList<QPair<QByteArray, QByteArray>> carriers; // longest prefix first
    BulkInsert insert(db, "insert into citytable(sf,cs,qh,lx,na,nb) values(?,?,?,?,?,?)");
    // Ranges follow one another: each one starts after the previous end plus its gap. For example,
    // from 1299999 the line "0\t10\t2" gives 1300000 to 1300009, and the following line "5\t3\t1"
    // gives 1300015 to 1300017.
    qint64 end = 1300000 - 1;
    forEachLine(QStringLiteral(":/refdata/citytable.txt"), [&](const QList<QByteArrayView>& f) {
        // A "P" line appends a place, and range lines refer to places by their order of
        // appearance, so a place must come before its first use. A "C" line adds a carrier prefix.
        if (f.size() == 4 && f.at(0) == "P") {
            places.append({f.at(1).toByteArray(), f.at(2).toByteArray(), f.at(3).toByteArray()});
            return;
        }
        if (f.size() == 3 && f.at(0) == "C") {
            carriers.append({f.at(1).toByteArray(), f.at(2).toByteArray()});
            // Sorting again after each append keeps longer prefixes first, and equal lengths stay
            // in file order. The first match in the loop below is therefore the longest one.
            std::stable_sort(carriers.begin(), carriers.end(),
                             [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
            return;
        }
        bool okGap = false, okCount = false, okPlace = false;
        const qint64 first = end + 1 + (f.size() == 3 ? f.at(0).toLongLong(&okGap) : 0);
        const qint64 count = f.size() == 3 ? f.at(1).toLongLong(&okCount) : 0;
        const int placeIndex = f.size() == 3 ? f.at(2).toInt(&okPlace) : -1;
        // A line that is neither P, C nor a three-field range leaves the flags false and aborts
        // the load. A count below 1 or a place not yet defined also aborts it.
        if (!okGap || !okCount || !okPlace || count < 1 || placeIndex < 0 || placeIndex >= places.size())
            throw Failure{QStringLiteral("内置号段数据有误")};
        end = first + count - 1;
        // Only the first number of the range is checked against the prefixes, and the whole range
        // gets that carrier. With no match, the carrier is empty text.
        const QByteArray digits = QByteArray::number(first);
        QByteArray carrier;
        for (const auto& [prefix, name] : std::as_const(carriers)) {
            if (digits.startsWith(prefix)) {
                carrier = name;
                break;
            }
        }
        const Place& p = places.at(placeIndex);
        insert.bindText(1, p.province);
        insert.bindText(2, p.city);
        insert.bindText(3, p.areaCode);
        insert.bindText(4, carrier);
        // na and nb hold the first and the last number of the range, both included.
        insert.bindInt(5, first);
        insert.bindInt(6, end);
        insert.step();
    });
}

void insertColumns(const QSqlDatabase& db, const QString& resource, const QString& sql, int columns)
{
    QSqlQuery q = prepared(db, sql);
    forEachLine(resource, [&](const QList<QByteArrayView>& f) {
        // Every line must have exactly the given number of fields. Each field is inserted as UTF-8
        // text in column order.
        if (f.size() != columns)
            throw Failure{QStringLiteral("内置数据 %1 有误").arg(resource)};
        QVariantList values;
        for (QByteArrayView v : f)
            values.append(text(v));
        execWith(q, values);
    });
}

} // namespace

bool DeliveredState::populate(const QSqlDatabase& db, QString* error)
{
    // Registers the embedded resources before any ":/refdata" path is opened. Without this,
    // forEachLine would find no file and throw.
    initReferenceDataResource();
    try {
        // The insert order follows the list in the header. The first Failure skips every later
        // step.
        insertUsers(db, Clock::now().toString(Database::dateTimeFormat()));
        insertGroups(db);
        insertParams(db);
        insertHolidays(db);
        insertMobileRanges(db);
        insertColumns(db, QStringLiteral(":/refdata/area_code.tsv"),
                      QStringLiteral("insert into area_code(area_code,name,province) values(?,?,?)"), 3);
        insertColumns(db, QStringLiteral(":/refdata/common_phone.tsv"),
                      QStringLiteral("insert into common_phone(acc_nbr,remark) values(?,?)"), 2);
        insertColumns(db, QStringLiteral(":/refdata/short_phone.tsv"),
                      QStringLiteral("insert into short_phone(acc_nbr,remark) values(?,?)"), 2);
    } catch (const Failure& failure) {
        if (error)
            *error = failure.message;
        return false;
    }
    return true;
}
