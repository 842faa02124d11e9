/*
 * Keeps the definitions of extended fields in cust_ext_object for three kinds (customers, business
 * records and questions), whose values live in separate tables. add() takes the next id from
 * TableIds, inserts the definition and gives every existing row of that kind an empty value.
 * update() changes name, telephone flag and row height; remove() deletes the values before the
 * definition. Each write runs in one Transaction and reports failures through fail(), which keeps
 * the message for lastError().
 */
#include "ExtendedFieldDefinitions.h"

#include "customers/TableIds.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "util/Clock.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Times are stored as text in the database's date-time format.
QString timeText(const QDateTime& time)
{
    return time.toString(Database::dateTimeFormat());
}

} // namespace

ExtendedFieldDefinitions::ExtendedFieldDefinitions(const QSqlDatabase& db)
    : m_db(db)
{}

std::optional<QList<ExtendedFieldDefinition>> ExtendedFieldDefinitions::list(ExtendedFieldKind kind)
{
    QSqlQuery q(m_db);
    q.prepare(
            QStringLiteral("select Ext_id, ext_name, VALUE_TYPE, ifTel, colheight, create_date, update_time "
                           "from cust_ext_object where ext_filed_type=:kind order by Ext_id"));
    // The kind is stored as its enum's integer value in ext_filed_type.
    q.bindValue(QStringLiteral(":kind"), int(kind));
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    QList<ExtendedFieldDefinition> definitions;
    while (q.next()) {
        ExtendedFieldDefinition d;
        d.extId = q.value(0).toInt();
        d.name = q.value(1).toString();
        d.valueType = q.value(2).toInt();
        // ifTel 1 marks a telephone field; any other value reads as false.
        d.isTel = q.value(3).toInt() == 1;
        d.kind = kind;
        d.rowHeight = q.value(4).toInt();
        // Text that doesn't match the format gives an invalid QDateTime rather than a failure.
        d.created = QDateTime::fromString(q.value(5).toString(), Database::dateTimeFormat());
        d.updated = QDateTime::fromString(q.value(6).toString(), Database::dateTimeFormat());
        definitions.append(d);
    }
    return definitions;
}

std::optional<int> ExtendedFieldDefinitions::add(const ExtendedFieldDefinition& definition)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(transaction.error());
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    QString error;
    // Taken inside the open transaction, so the new id and the inserts are committed together or
    // not at all.
    const std::optional<int> nextId = TableIds::next(q, TableIds::Table::ExtendedFields, &error);
    if (!nextId) {
        fail(error);
        return std::nullopt;
    }
    const int extId = *nextId;
    const QString name = definition.name.trimmed();
    const QString now = timeText(Clock::now());
    q.prepare(QStringLiteral("insert into cust_ext_object(Ext_id, ext_name, ifTel, create_date, update_time, "
                             "ext_filed_type, VALUE_TYPE, colheight) "
                             "values(:id, :name, :tel, :created, :updated, :kind, :type, :height)"));
    q.bindValue(QStringLiteral(":id"), extId);
    q.bindValue(QStringLiteral(":name"), definition.name);
    q.bindValue(QStringLiteral(":tel"), definition.isTel ? 1 : 0);
    q.bindValue(QStringLiteral(":created"), now);
    q.bindValue(QStringLiteral(":updated"), now);
    q.bindValue(QStringLiteral(":kind"), int(definition.kind));
    q.bindValue(QStringLiteral(":type"), definition.valueType);
    // The row height is clamped to the allowed range before it is stored.
    q.bindValue(QStringLiteral(":height"), clampedRowHeight(definition.rowHeight));
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    // Backfills an empty value for each existing customer, business record or question; the not
    // exists check skips rows that already hold this ext_id. Only cust_ext_info keeps the field
    // name, so only the customer case binds :name, trimmed.
    switch (definition.kind) {
    case ExtendedFieldKind::Customer:
        q.prepare(
                QStringLiteral("insert into cust_ext_info(cust_id,ext_id,ext_name,ext_value) "
                               "select cust_id,:id,:name,'' from cust_info a where not exists "
                               "(select 1 from cust_ext_info b where a.cust_id=b.cust_id and b.ext_id=:id)"));
        q.bindValue(QStringLiteral(":name"), name);
        break;
    case ExtendedFieldKind::BusinessRecord:
        q.prepare(
                QStringLiteral("insert into busi_ext_info(busi_id,ext_id,ext_value) "
                               "select busi_id,:id,'' from busi_info a where not exists "
                               "(select 1 from busi_ext_info b where a.busi_id=b.busi_id and b.ext_id=:id)"));
        break;
    case ExtendedFieldKind::Question:
        q.prepare(QStringLiteral("insert into faq_ext_info(faq_id,ext_id,ext_value) "
                                 "select faq_id,:id,'' from faq a where not exists "
                                 "(select 1 from faq_ext_info b where a.faq_id=b.faq_id and b.ext_id=:id)"));
        break;
    }
    // :id appears twice in each backfill statement and is bound once by name for whichever
    // statement the switch prepared.
    q.bindValue(QStringLiteral(":id"), extId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    if (!transaction.commit()) {
        fail(transaction.error());
        return std::nullopt;
    }
    return extId;
}

bool ExtendedFieldDefinitions::update(const ExtendedFieldDefinition& definition)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    // Kind and VALUE_TYPE stay as created; only ext_name, ifTel, colheight and update_time change.
    q.prepare(QStringLiteral("update cust_ext_object set ext_name=:name, ifTel=:tel, colheight=:height, "
                             "update_time=:updated where Ext_id=:id"));
    q.bindValue(QStringLiteral(":name"), definition.name);
    q.bindValue(QStringLiteral(":tel"), definition.isTel ? 1 : 0);
    q.bindValue(QStringLiteral(":height"), clampedRowHeight(definition.rowHeight));
    q.bindValue(QStringLiteral(":updated"), timeText(Clock::now()));
    q.bindValue(QStringLiteral(":id"), definition.extId);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    // Customer values carry a copy of the field name, so a rename is written there too, trimmed.
    if (definition.kind == ExtendedFieldKind::Customer) {
        q.prepare(QStringLiteral("update cust_ext_info set ext_name=:name where ext_id=:id"));
        q.bindValue(QStringLiteral(":name"), definition.name.trimmed());
        q.bindValue(QStringLiteral(":id"), definition.extId);
        if (!q.exec())
            return fail(Database::describe(q.lastError()));
    }
    // True after a successful commit; otherwise fail() records the error and returns false.
    return transaction.commit() || fail(transaction.error());
}

bool ExtendedFieldDefinitions::remove(int extId, ExtendedFieldKind kind)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    // Values are deleted before the definition in the same transaction, so a failure at either
    // step commits neither.
    switch (kind) {
    case ExtendedFieldKind::Customer:
        q.prepare(QStringLiteral("delete from cust_ext_info where ext_id=:id"));
        break;
    case ExtendedFieldKind::BusinessRecord:
        q.prepare(QStringLiteral("delete from busi_ext_info where ext_id=:id"));
        break;
    case ExtendedFieldKind::Question:
        q.prepare(QStringLiteral("delete from faq_ext_info where ext_id=:id"));
        break;
    }
    q.bindValue(QStringLiteral(":id"), extId);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    q.prepare(QStringLiteral("delete from cust_ext_object where Ext_id=:id"));
    q.bindValue(QStringLiteral(":id"), extId);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    return transaction.commit() || fail(transaction.error());
}

// Example: a height below minimumRowHeight is stored as minimumRowHeight, one above
// maximumRowHeight as maximumRowHeight.
int ExtendedFieldDefinitions::clampedRowHeight(int height)
{
    return std::clamp(height, minimumRowHeight, maximumRowHeight);
}

// Display names for the seven value types.
QStringList ExtendedFieldDefinitions::valueTypeNames()
{
    return {QStringLiteral("字符串"),    QStringLiteral("数字"), QStringLiteral("日期"),
            QStringLiteral("链接"),      QStringLiteral("备注"), QStringLiteral("金额"),
            QStringLiteral("是否(真假)")};
}

QStringList ExtendedFieldDefinitions::kindNames()
{
    return {QStringLiteral("客户资料扩展信息"), QStringLiteral("来往记录扩展信息"),
            QStringLiteral("常见问题扩展信息")};
}

// Keeps the message for lastError() and returns false, so callers can return it directly.
bool ExtendedFieldDefinitions::fail(const QString& error)
{
    m_lastError = error;
    return false;
}
