/*
 * Reads and writes the customer field catalogue: the sys_params rows of type
 * SysParams::CustomerFields, whose generic columns map onto CustomerField members. Booleans are
 * kept as "1" or "0" text, the position as text and the width as a number in text. defaults()
 * holds the 33 built-in rows; read returns the stored ones. insert writes a single row. replaceAll
 * deletes the whole catalogue and inserts a new list inside one Transaction, returning before the
 * commit on the first failure.
 */
#include "CustomerFields.h"

#include "Database.h"
#include "SysParams.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The error pointer is optional; with null the message is dropped.
void setError(QString* error, const QSqlQuery& q)
{
    if (error)
        *error = Database::describe(q.lastError());
}

// Builds a default row. The shown label starts equal to initialLabel and the position becomes
// decimal text. paramId and both show flags keep the struct defaults: 0, true and true.
CustomerField field(const char* column, const char* label, int position, int width)
{
    CustomerField f;
    f.initialLabel = QString::fromUtf8(label);
    f.label = f.initialLabel;
    f.column = QString::fromLatin1(column);
    f.position = QString::number(position);
    f.width = width;
    return f;
}

// read counts only a trimmed "1" as true, so any other stored text, empty included, reads back as
// false.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

const QList<CustomerField>& CustomerFields::defaults()
{
    // Width: the column's size for text, 18 for the date, 10 for integers and memos.
    static const QList<CustomerField> fields = {
            field("cust_name", "客户名称", 0, 100),
            field("sex", "性别", 1, 10),
            field("birthday", "生日", 2, 18),
            field("card_id", "身份证编号", 3, 20),
            field("nationality", "民族", 4, 20),
            field("native_place", "籍贯", 5, 20),
            field("addr", "家庭地址", 6, 60),
            field("postcode", "邮编", 7, 6),
            field("email1", "电子邮箱一", 8, 30),
            field("Email2", "电子邮箱二", 9, 30),
            field("company", "公司名称", 10, 60),
            field("dept", "部门", 11, 30),
            field("company_addr", "公司地址", 12, 60),
            field("position", "职位", 13, 60),
            field("cust_jifen", "客户积分", 14, 10),
            field("group_id", "客户分组", 15, 10),
            field("http_addr", "网址", 16, 60),
            field("QQ_ID", "QQ", 17, 20),
            field("MSN_ID", "MSN", 18, 30),
            field("comp_post_code", "公司邮编", 19, 6),
            field("emp_id", "负责员工", 20, 10),
            field("grade_id", "客户级别", 21, 10),
            field("remark", "备注一", 22, 10),
            field("remark2", "备注二", 23, 10),
            field("remark3", "备注三", 24, 10),
            field("presave1", "预留栏目一", 25, 100),
            field("presave2", "预留栏目二", 26, 100),
            field("presave3", "预留栏目三", 27, 100),
            field("presave4", "预留栏目四", 28, 100),
            field("presave5", "预留栏目五", 29, 100),
            field("presave6", "预留栏目六", 30, 100),
            field("presave7", "预留栏目七", 31, 100),
            field("presave8", "预留栏目八", 32, 100),
    };
    // The list is a function-local static, built on the first call and shared by reference
    // afterwards.
    return fields;
}

QList<CustomerField> CustomerFields::read(const QSqlDatabase& db, QString* error)
{
    // A failed query returns this empty list, the same as a catalogue with no rows; only error
    // tells the two apart.
    QList<CustomerField> fields;
    QSqlQuery q(db);
    // The position is text: "10" comes before "2", as the windows have always shown it.
    q.prepare(QStringLiteral(
            "select param_id,param_name,param_value,remark,presave1,presave2,presave3,presave4 "
            "from sys_params where param_type_id=:t order by cast(presave3 as text),param_id"));
    q.bindValue(QStringLiteral(":t"), int(SysParams::CustomerFields));
    if (!q.exec()) {
        setError(error, q);
        return fields;
    }
    while (q.next()) {
        CustomerField f;
        f.paramId = q.value(0).toInt();
        f.initialLabel = q.value(1).toString();
        f.label = q.value(2).toString();
        // The value indexes follow the select list: remark is 3, presave1 to presave4 are 4 to 7.
        f.showInLists = q.value(3).toString().trimmed() == QLatin1String("1");
        f.showOnPopup = q.value(4).toString().trimmed() == QLatin1String("1");
        f.column = q.value(5).toString();
        f.position = q.value(6).toString();
        // A width that is not a number reads as 0.
        f.width = q.value(7).toInt();
        fields.append(f);
    }
    return fields;
}

bool CustomerFields::insert(const QSqlDatabase& db, const CustomerField& field, QString* error)
{
    QSqlQuery q(db);
    // param_id is not in the column list, so the database assigns it and field.paramId is not
    // written.
    q.prepare(QStringLiteral("insert into sys_params(param_type_id,param_name,param_value,remark,presave1,"
                             "presave2,presave3,presave4) values(:t,:n,:v,:r,:p1,:p2,:p3,:p4)"));
    q.bindValue(QStringLiteral(":t"), int(SysParams::CustomerFields));
    q.bindValue(QStringLiteral(":n"), field.initialLabel);
    q.bindValue(QStringLiteral(":v"), field.label);
    q.bindValue(QStringLiteral(":r"), flag(field.showInLists));
    q.bindValue(QStringLiteral(":p1"), flag(field.showOnPopup));
    q.bindValue(QStringLiteral(":p2"), field.column);
    q.bindValue(QStringLiteral(":p3"), field.position);
    q.bindValue(QStringLiteral(":p4"), QString::number(field.width));
    if (!q.exec()) {
        setError(error, q);
        return false;
    }
    return true;
}

bool CustomerFields::replaceAll(const QSqlDatabase& db, const QList<CustomerField>& fields, QString* error)
{
    // Every step below returns before commit on failure, so nothing written inside this
    // transaction is committed.
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from sys_params where param_type_id=:t"));
    q.bindValue(QStringLiteral(":t"), int(SysParams::CustomerFields));
    if (!q.exec()) {
        setError(error, q);
        return false;
    }
    // Rows are inserted in list order, stopping at the first failure with that row's error.
    for (const CustomerField& field : fields) {
        if (!insert(db, field, error))
            return false;
    }
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    return true;
}
