/*
 * Holds the program's table and index catalogue as static arrays of SQL fragments and turns them
 * into statements. tableDefinition yields one table's create statement, optionally under another
 * name; tableExists asks sqlite_master; createIndexes adds the indexes listed for one table;
 * create builds every table with its indexes. Table names are matched case-insensitively
 * throughout. The upgrade code combines tableDefinition, tableExists and createIndexes to create
 * or rebuild single tables, while create lays out a whole new database in array order.
 */
#include "Schema.h"

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Column types follow one rule: integers INTEGER, everything else TEXT, so a number
// like "0138…" stays text and dates compare as text.
struct TableDefinition
{
    // Table name as written into SQL and as matched by tableDefinition.
    const char* name;
    // Comma-separated column list, placed verbatim inside the parentheses of the create statement.
    const char* columns;
};

// create builds tables in this order; each name should appear once, since tableDefinition returns
// the first case-insensitive match.
const TableDefinition tableDefinitions[] = {
        {"Users", "user_id integer primary key, user_name text, passwd text, create_time text, update_time "
                  "text, remark text, company_id integer"},

        {"sys_params", "param_id integer primary key autoincrement, param_type_id integer, param_name text, "
                       "param_value text, remark text, presave1 text, presave2 text, presave3 text, presave4 "
                       "text"},

        {"cust_info",
         "cust_id integer primary key, cust_name text, sex integer, birthday text, card_id text, "
         "nationality text, native_place text, addr text, postcode text, email1 text, Email2 text, "
         "company text, dept text, company_addr text, position text, home_tel1 text, home_tel2 "
         "text, home_tel3 text, comp_tel1 text, comp_tel2 text, comp_tel3 text, mp1 text, mp2 "
         "text, mp3 text, create_date text, update_date text, cust_jifen integer, group_id "
         "integer, http_addr text, QQ_ID text, MSN_ID text, pic_path text, cust_type integer, "
         "comp_post_code text, lover_name text, Line_No integer, if_black integer, emp_id integer, "
         "grade_id integer, remark text, remark2 text, remark3 text, presave1 text, presave2 text, "
         "presave3 text, presave4 text, presave5 text, presave6 text, presave7 text, presave8 text"},

        {"cust_phone",
         "Tel text, type integer, cust_id integer, if_ext integer, tel_type_id integer, presave1 "
         "text, presave2 text, presave3 text"},

        {"cust_group",
         "group_id integer primary key, group_name text, parent_group integer, line_no integer"},

        {"cust_ext_object",
         "Ext_id integer primary key, ext_name text, ifTel integer, create_date text, update_time "
         "text, ext_filed_type integer, VALUE_TYPE integer, colheight integer"},

        {"cust_ext_info", "cust_id integer, ext_id integer, iftel integer, ext_name text, ext_value text"},

        {"busi_ext_info", "busi_id integer, ext_id integer, ext_value text"},

        {"faq_ext_info", "faq_id integer, ext_id integer, ext_value text"},

        {"faq", "faq_id integer primary key, question text, answer text, create_date text, remark text"},

        {"cust_files", "file_id integer primary key, cust_id integer, file_desc text, file_path text"},

        {"busi_info",
         "busi_id integer primary key, cust_id integer, busi_desc text, begin_time text, end_time "
         "text, remark text, cust_name text, busi_type integer, emp_id integer"},

        {"busi_Files", "busi_id integer, file_path text"},

        {"vis_cust", "v_id integer primary key autoincrement, v_date text, cust_ID integer, cust_name text, "
                     "v_flag integer, v_desc text, user_id integer, emp_id integer, presave1 text, presave2 "
                     "text, presave3 text"},

        {"spec_phone", "tel text, cust_id integer, cust_name text, type integer"},

        {"quick_list", "cust_id integer, cust_name text, tel text, tel_type integer, user_id integer"},

        {"ip_task", "i_id integer primary key autoincrement, create_date text, status integer, task_id text, "
                    "fromtel text, totel text, flag integer, cust_ID integer, cust_name text, user_id "
                    "integer, presave1 text"},

        {"date_info",
         "ID integer primary key, ParentID integer, Type integer, Start text, Finish text, Options "
         "integer, Caption text, RecurrenceIndex integer, Location text, Message text, "
         "ReminderDate text, ReminderMinutes integer, State integer, LabelColor integer, "
         "ActualStart text, ActualFinish text, cust_id integer, cust_name text"},

        {"resource_group",
         "GROUP_ID integer primary key, GROUP_NAME text, PARENT_GROUP_ID integer, line_no integer"},

        {"smsTemplGroup", "ID integer primary key autoincrement, ClassName text, Memo text"},

        {"smstempl", "ID integer primary key autoincrement, Title text, Message text, ClassName text, Time1 "
                     "text, SandCount integer, group_id integer"},

        {"area_code", "area_code text, name text, province text"},

        {"citytable", "sf text, cs text, qh text, lx text, na integer, nb integer"},

        {"common_phone", "acc_nbr text, remark text"},

        {"short_phone", "acc_nbr text, remark text"},

        {"emp", "emp_id integer primary key, emp_name text, sex integer, birthday text, dept_id integer, "
                "mobile text, remark text, presave1 text, presave2 text"},

        {"call_info", "call_id integer primary key, cust_id integer, tel text, call_type integer, begin_time "
                      "text, end_time text, user_id integer, remark text"},

        {"orders", "order_id integer primary key, cust_id integer, order_date text, amount real, pay_type_id "
                   "integer, ship_company_id integer, state_id integer, emp_id integer, remark text"},

        {"SmsRecordTable",
         "smsIndex integer primary key autoincrement, SmsTime text, Name text, PhoneNumber text, "
         "SmsContent text, Status text, CommName text, client_no text, FastSms integer, SmsDeport "
         "text, retries integer"},

        {"product", "product_id integer primary key, product_name text, unit text, price real, wh_amount "
                    "real, remark text"},

};

// One catalogue entry for an index on a single table, turned into a create index statement by
// createIndexes.
struct IndexDefinition
{
    // Owning table, compared case-insensitively with createIndexes' argument and also used
    // verbatim in the statement.
    const char* table;
    // Index name; because the statement uses "if not exists", an index of this name that is
    // already present is left as it is, whatever its columns.
    const char* name;
    // Column list placed verbatim inside the parentheses; every entry here names a single column.
    const char* columns;
};

// A table may have several entries, which createIndexes creates in array order, e.g.
// SmsRecordTable gets idx_sms_status, idx_sms_time and idx_sms_phone; tables without an entry,
// such as Users or ip_task, get no index.
const IndexDefinition indexDefinitions[] = {
        {"sys_params", "idx_sys_params_type", "param_type_id"},
        {"cust_phone", "idx_cust_phone_tel", "Tel"},
        {"cust_phone", "idx_cust_phone_cust", "cust_id"},
        {"cust_info", "idx_cust_info_group", "group_id"},
        {"cust_info", "idx_cust_info_name", "cust_name"},
        {"cust_ext_info", "idx_cust_ext_info_cust", "cust_id"},
        {"cust_files", "idx_cust_files_cust", "cust_id"},
        {"busi_info", "idx_busi_info_cust", "cust_id"},
        {"busi_ext_info", "idx_busi_ext_info_busi", "busi_id"},
        {"busi_Files", "idx_busi_files_busi", "busi_id"},
        {"call_info", "idx_call_info_cust", "cust_id"},
        {"orders", "idx_orders_cust", "cust_id"},
        {"vis_cust", "idx_vis_cust_cust", "cust_ID"},
        {"quick_list", "idx_quick_list_tel", "tel"},
        {"quick_list", "idx_quick_list_cust", "cust_id"},
        {"spec_phone", "idx_spec_phone_tel", "tel"},
        {"spec_phone", "idx_spec_phone_cust", "cust_id"},
        {"date_info", "idx_date_info_start", "Start"},
        {"SmsRecordTable", "idx_sms_status", "Status"},
        {"SmsRecordTable", "idx_sms_time", "SmsTime"},
        {"SmsRecordTable", "idx_sms_phone", "PhoneNumber"},
        {"citytable", "idx_citytable_na", "na"},
        {"area_code", "idx_area_code_code", "area_code"},
};

// Runs one statement on a fresh query and reports a failure through Database::describe;
// createIndexes and create both use it and stop at the first statement that fails.
bool exec(const QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = Database::describe(q.lastError());
    return false;
}

} // namespace

// A linear search through the catalogue. asName replaces only the table name, not the column list,
// which is how the SMS table is built under a temporary name. The statement is a plain create
// table without "if not exists", so callers check tableExists first. An unknown table yields an
// empty string.
QString Schema::tableDefinition(const QString& table, const QString& asName)
{
    for (const TableDefinition& t : tableDefinitions) {
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return QStringLiteral("create table %1(%2)")
                    .arg(asName.isEmpty() ? QLatin1String(t.name) : asName, QLatin1String(t.columns));
    }
    return {};
}

// lower() on both sides makes the match case-insensitive, and the name is bound as a parameter
// rather than pasted into the SQL; a query that fails to run counts as the table not existing.
bool Schema::tableExists(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select 1 from sqlite_master where type='table' and lower(name)=lower(:n)"));
    q.bindValue(QStringLiteral(":n"), table);
    return q.exec() && q.next();
}

// Scans the whole list rather than stopping at the first match, since one table can have several
// entries; for a table with no entry it returns true having done nothing. The statement takes the
// name from the catalogue, so createIndexes(db, "smsrecordtable") creates indexes on
// SmsRecordTable.
bool Schema::createIndexes(const QSqlDatabase& db, const QString& table, QString* error)
{
    for (const IndexDefinition& i : indexDefinitions) {
        if (table.compare(QLatin1String(i.table), Qt::CaseInsensitive) != 0)
            continue;
        const QString sql =
                QStringLiteral("create index if not exists %1 on %2(%3)")
                        .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns));
        if (!exec(db, sql, error))
            return false;
    }
    return true;
}

// Tables and indexes both use "if not exists", so running it on a partly built database only adds
// what is missing. Each table's indexes are made right after it, and the first failure returns
// with the error set; statements that already ran are not undone here.
bool Schema::create(const QSqlDatabase& db, QString* error)
{
    for (const TableDefinition& t : tableDefinitions) {
        const QString sql = QStringLiteral("create table if not exists %1(%2)")
                                    .arg(QLatin1String(t.name), QLatin1String(t.columns));
        if (!exec(db, sql, error) || !createIndexes(db, QLatin1String(t.name), error))
            return false;
    }
    return true;
}
