/*
 * Builds the customer report as HTML from four queries run one after another on one QSqlQuery: the
 * basic row, the extended values, the numbers and the business records. Each becomes a bordered
 * table. A failed query or a missing customer discards everything and returns an empty string,
 * with error set when the caller gave one.
 */
#include "CustomerReport.h"

#include "customers/PhoneListModel.h"
#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

QString cell(const QVariant& value)
{
    // Every stored value is HTML-escaped, so text such as <b> in a remark shows as written instead
    // of becoming markup.
    return QStringLiteral("<td>") + value.toString().toHtmlEscaped() + QStringLiteral("</td>");
}

QString sexText(const QVariant& sex)
{
    // Null, or any number other than 0 and 1, shows as 未知.
    if (sex.isNull())
        return QStringLiteral("未知");
    switch (sex.toInt()) {
    case 0:
        return QStringLiteral("先生");
    case 1:
        return QStringLiteral("女士");
    default:
        return QStringLiteral("未知");
    }
}

// Every query takes the customer through :id. The message goes to error only when the caller
// passed one.
bool run(QSqlQuery& q, const QString& sql, int customerId, QString* error)
{
    q.prepare(sql);
    q.bindValue(QStringLiteral(":id"), customerId);
    if (q.exec())
        return true;
    if (error)
        *error = Database::describe(q.lastError());
    return false;
}

} // namespace

QString CustomerReport::html(const QSqlDatabase& db, int customerId, QString* error)
{
    QSqlQuery q(db);
    // The left join keeps a customer whose group_id matches no group; its group cell is then
    // empty.
    if (!run(q,
             QStringLiteral("select c.cust_name, c.sex, g.group_name, c.remark from cust_info c "
                            "left join cust_group g on g.group_id=c.group_id where c.cust_id=:id"),
             customerId, error))
        return {};
    // No row means no such customer, which is reported with its id.
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("客户 %1 不存在").arg(customerId);
        return {};
    }
    QString html =
            QStringLiteral("<h2>客户详细资料</h2><h3>客户基本资料</h3><table border=\"1\" cellspacing=\"0\" "
                           "cellpadding=\"3\">");
    html += QStringLiteral("<tr><td>客户名称</td>") + cell(q.value(0)) + QStringLiteral("</tr>");
    html += QStringLiteral("<tr><td>性别</td>") + cell(sexText(q.value(1))) + QStringLiteral("</tr>");
    html += QStringLiteral("<tr><td>客户分组</td>") + cell(q.value(2)) + QStringLiteral("</tr>");
    html += QStringLiteral("<tr><td>备注</td>") + cell(q.value(3)) + QStringLiteral("</tr></table>");

    html += QStringLiteral("<h3>扩展信息</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
    if (!run(q,
             QStringLiteral(
                     "select ext_name, ext_value from cust_ext_info where cust_id=:id order by ext_id"),
             customerId, error))
        return {};
    // Extended values come in ext_id order, one row of name and value each.
    while (q.next())
        html += QStringLiteral("<tr>") + cell(q.value(0)) + cell(q.value(1)) + QStringLiteral("</tr>");
    html += QStringLiteral("</table>");

    html += QStringLiteral("<h3>客户电话列表</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                           "<tr><th>电话号码</th><th>号码类型</th><th>备注</th></tr>");
    if (!run(q, QStringLiteral("select Tel, type, presave1 from cust_phone where cust_id=:id"), customerId,
             error))
        return {};
    // A null type leaves the cell empty instead of asking typeText for a type.
    while (q.next())
        html += QStringLiteral("<tr>") + cell(q.value(0))
                + cell(q.value(1).isNull() ? QString() : PhoneListModel::typeText(q.value(1).toInt()))
                + cell(q.value(2)) + QStringLiteral("</tr>");
    html += QStringLiteral("</table>");

    html += QStringLiteral("<h3>来往记录</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                           "<tr><th>来往描述</th><th>开始时间</th><th>结束时间</th><th>备注</th></tr>");
    if (!run(q,
             QStringLiteral("select busi_desc, begin_time, end_time, remark from busi_info where cust_id=:id "
                            "order by busi_id"),
             customerId, error))
        return {};
    while (q.next())
        html += QStringLiteral("<tr>") + cell(q.value(0)) + cell(q.value(1)) + cell(q.value(2))
                + cell(q.value(3)) + QStringLiteral("</tr>");
    html += QStringLiteral("</table>");
    return html;
}
