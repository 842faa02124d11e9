/*
 * Reads and rewrites the message templates kept as sys_params rows, found by their param_type_id.
 * Reads and writes both aim at the type's row with the smallest param_id, so a type with several
 * rows is seen and changed through that one row only. Failures leave their text in m_lastError
 * through fail(), which returns false so the bool methods can return its result directly.
 */
#include "SmsTemplates.h"

#include "db/Database.h"
#include "db/SysParams.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString saveFailed = QStringLiteral("保存失败，请重新保存");

} // namespace

SmsTemplates::SmsTemplates(const QSqlDatabase& db)
    : m_db(db)
{}

// Const because m_lastError is mutable, so the const look-ups can record their errors too.
bool SmsTemplates::fail(const QString& error) const
{
    m_lastError = error;
    return false;
}

const QList<SmsTemplates::Type>& SmsTemplates::types()
{
    // Built once, on the first call; this order is the order the type list shows.
    static const QList<Type> list{
            {SysParams::HolidayTemplate, QStringLiteral("节日短信")},
            {SysParams::BirthdayTemplate, QStringLiteral("生日短信")},
            {SysParams::GeneralTemplate1, QStringLiteral("其他短信模板1")},
            {SysParams::GeneralTemplate2, QStringLiteral("其他短信模板2")},
            {SysParams::GeneralTemplate3, QStringLiteral("其他短信模板3")},
            {SysParams::GeneralTemplate4, QStringLiteral("其他短信模板4")},
    };
    return list;
}

// A number that is not one of the six types gives nullopt rather than a default entry.
std::optional<SmsTemplates::Type> SmsTemplates::type(int paramType)
{
    for (const Type& t : types()) {
        if (t.paramType == paramType)
            return t;
    }
    return std::nullopt;
}

std::optional<QString> SmsTemplates::text(int paramType) const
{
    // Cleared first so that a nullopt result with an empty lastError() means the type has no row,
    // and with a message means the query failed.
    m_lastError.clear();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
            "select param_value from sys_params where param_type_id = ? order by param_id limit 1"));
    q.addBindValue(paramType);
    if (!q.exec()) {
        fail(Database::describe(m_db, q.lastError()));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool SmsTemplates::save(int paramType, const QString& text)
{
    // Checked before any transaction opens; size() counts UTF-16 units, so with maxLength 100 a
    // 101-character text is refused.
    if (text.size() > maxLength)
        return fail(QStringLiteral("短信模板不能超过%1个字").arg(maxLength));
    Transaction t(m_db);
    if (!t.isActive())
        return fail(t.error());
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("update sys_params set param_value = ? where param_id = (select min(param_id) "
                             "from sys_params where param_type_id = ?)"));
    q.addBindValue(text);
    q.addBindValue(paramType);
    if (!q.exec())
        return fail(Database::describe(m_db, q.lastError()));
    // Zero rows means the subquery found no row of that type: min() then yields null and "param_id
    // = null" matches nothing.
    if (q.numRowsAffected() != 1)
        return fail(saveFailed);
    // True once the commit succeeds; otherwise the transaction's error is recorded and false
    // returned.
    return t.commit() || fail(t.error());
}

std::optional<QList<SmsTemplates::Template>> SmsTemplates::generalTemplates() const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select param_type_id, param_name, param_value from sys_params "
                             "where param_type_id in (?, ?, ?, ?) order by param_id"));
    for (const int t : {SysParams::GeneralTemplate1, SysParams::GeneralTemplate2, SysParams::GeneralTemplate3,
                        SysParams::GeneralTemplate4})
        q.addBindValue(t);
    if (!q.exec()) {
        fail(Database::describe(m_db, q.lastError()));
        return std::nullopt;
    }
    QList<Template> result;
    // Each matching row becomes one entry, so a type stored in two rows appears twice.
    while (q.next())
        result.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return result;
}
