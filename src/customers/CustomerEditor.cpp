/*
 * Holds one customer's main cust_info columns in memory for an editor. startNew() clears them,
 * open() loads them, and each setter marks the editor modified when the value really changes.
 * post() hands the values to CustomerStore. For a new customer it adds the customer, turning a
 * non-blank mp1 into its first phone number. For a stored customer it updates only when modified.
 * A store failure is copied into lastError.
 */
#include "CustomerEditor.h"

#include "customers/CustomerPhone.h"
#include "customers/CustomerStore.h"
#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

CustomerEditor::CustomerEditor(const QSqlDatabase& db, CustomerStore& store)
    : m_db(db)
    , m_store(store)
{}

void CustomerEditor::startNew()
{
    m_customerId.reset();
    m_name.clear();
    m_sex.reset();
    m_groupId.reset();
    m_remark.clear();
    m_mp1.clear();
    m_modified = false;
}

bool CustomerEditor::open(int customerId)
{
    QSqlQuery q(m_db);
    q.prepare(
            QStringLiteral("select cust_name, sex, group_id, remark, mp1 from cust_info where cust_id=:id"));
    q.bindValue(QStringLiteral(":id"), customerId);
    if (!q.exec()) {
        m_lastError = Database::describe(q.lastError());
        return false;
    }
    if (!q.next()) {
        m_lastError = QStringLiteral("客户 %1 不存在").arg(customerId);
        return false;
    }
    m_customerId = customerId;
    m_name = q.value(0).toString();
    // A NULL column stays nullopt, which keeps an unset sex or group apart from 0.
    m_sex = q.value(1).isNull() ? std::nullopt : std::optional<int>(q.value(1).toInt());
    m_groupId = q.value(2).isNull() ? std::nullopt : std::optional<int>(q.value(2).toInt());
    m_remark = q.value(3).toString();
    m_mp1 = q.value(4).toString();
    m_modified = false;
    return true;
}

void CustomerEditor::setName(const QString& name)
{
    // Once set, the modified flag stays true, even if a value is later set back to what it was.
    m_modified = m_modified || name != m_name;
    m_name = name;
}

void CustomerEditor::setSex(std::optional<int> sex)
{
    m_modified = m_modified || sex != m_sex;
    m_sex = sex;
}

void CustomerEditor::setGroupId(std::optional<int> groupId)
{
    m_modified = m_modified || groupId != m_groupId;
    m_groupId = groupId;
}

void CustomerEditor::setRemark(const QString& remark)
{
    m_modified = m_modified || remark != m_remark;
    m_remark = remark;
}

void CustomerEditor::setMp1(const QString& mp1)
{
    m_modified = m_modified || mp1 != m_mp1;
    m_mp1 = mp1;
}

int CustomerEditor::mp1Type(const QString& trimmedMp1)
{
    // Example: "13812345678" and "15012345678" count as mobile; "075512345678" counts as fixed
    // line.
    return trimmedMp1.startsWith(QLatin1String("13")) || trimmedMp1.startsWith(QLatin1String("15"))
                   ? CustomerPhone::Mobile
                   : CustomerPhone::FixedLine;
}

QVariantMap CustomerEditor::columns() const
{
    QVariantMap values;
    values.insert(QStringLiteral("cust_name"), m_name);
    values.insert(QStringLiteral("sex"), m_sex ? QVariant(*m_sex) : QVariant());
    // Without a group, group_id is left out of the map altogether, whereas sex is sent as NULL.
    if (m_groupId)
        values.insert(QStringLiteral("group_id"), *m_groupId);
    values.insert(QStringLiteral("remark"), m_remark);
    values.insert(QStringLiteral("mp1"), m_mp1);
    return values;
}

std::optional<int> CustomerEditor::post()
{
    if (m_customerId) {
        // An unmodified stored customer is not written, and post() still answers its id.
        if (m_modified && !m_store.updateCustomer(*m_customerId, columns())) {
            m_lastError = m_store.lastError();
            return std::nullopt;
        }
        m_modified = false;
        return m_customerId;
    }
    QList<CustomerPhone> phones;
    QVariantMap values = columns();
    const QString trimmed = m_mp1.trimmed();
    if (!trimmed.isEmpty()) {
        // The number is stored as the caller typed it, while its type is judged on the trimmed
        // text.
        phones.append({m_mp1, mp1Type(trimmed)});
        values.insert(QStringLiteral("mp1"), QString());
    }
    const std::optional<int> id = m_store.addCustomer(values, phones);
    if (!id) {
        m_lastError = m_store.lastError();
        return std::nullopt;
    }
    // Read back what the store made of it: the name of a nameless customer, the group.
    open(*id);
    return id;
}
