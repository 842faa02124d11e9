/*
 * A read-only table model of one customer's business records. load queries busi_info, joined with
 * the business-type names in sys_params and the employee names in emp, and keeps each row's id
 * plus its seven display texts. Views read the texts through data and the captions through
 * headerData, and busiId maps a view row back to its record id.
 */
#include "BusinessRecordListModel.h"

#include "db/Database.h"
#include "db/SysParams.h"

#include <QSqlError>
#include <QSqlQuery>

BusinessRecordListModel::BusinessRecordListModel(const QSqlDatabase& db, QObject* parent)
    : QAbstractTableModel(parent)
    , m_db(db)
{}

// The model is reset even when the query fails or customerId is empty, so the view always ends up
// in step with m_rows. Without an id, no query runs and the result is true.
bool BusinessRecordListModel::load(std::optional<int> customerId)
{
    beginResetModel();
    m_rows.clear();
    m_customerId = customerId;
    bool ok = true;
    if (customerId) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral(
                "select b.busi_id, b.cust_name, b.busi_desc, t.param_value, e.emp_name, b.begin_time, "
                "b.end_time, b.remark from busi_info b "
                "left join sys_params t on t.param_id=b.busi_type and t.param_type_id=:types "
                "left join emp e on e.emp_id=b.emp_id where b.cust_id=:id order by b.busi_id"));
        q.bindValue(QStringLiteral(":types"), int(SysParams::BusinessTypes));
        q.bindValue(QStringLiteral(":id"), *customerId);
        if (q.exec()) {
            while (q.next()) {
                Row row;
                row.busiId = q.value(0).toInt();
                // Query column 0 is busi_id, so display column c reads query column c+1; the
                // captions follow the same order.
                for (int c = 0; c < ColumnCount; ++c)
                    row.values[c] = q.value(c + 1).toString();
                m_rows.append(row);
            }
        } else {
            // The rows were already cleared, so a failed query leaves an empty model with
            // lastError set.
            m_lastError = Database::describe(q.lastError());
            ok = false;
        }
    }
    endResetModel();
    return ok;
}

int BusinessRecordListModel::busiId(int row) const
{
    // An out-of-range row yields 0.
    return row >= 0 && row < m_rows.size() ? m_rows[row].busiId : 0;
}

int BusinessRecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BusinessRecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BusinessRecordListModel::data(const QModelIndex& index, int role) const
{
    // Only display text is served; any other role gets an empty QVariant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows[index.row()].values[index.column()];
}

QVariant BusinessRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[ColumnCount] = {"客户名",   "来往描述", "来往类型", "负责员工",
                                                      "开始时间", "结束时间", "备注"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}
