#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <optional>

class CustomerStore;

// The customer the editor works on, new or stored. A new customer is written when it is
// first posted (by OK, or by a page that needs its id); from then on posting writes the
// changes. Nothing is written for a new customer that is never posted.
class CustomerEditor
{
public:
    enum class Sex { Unknown, Man, Woman };

    CustomerEditor(const QSqlDatabase& db, CustomerStore& store);

    void startNew();
    bool open(int customerId);

    bool isNew() const { return !m_customerId.has_value(); }
    std::optional<int> customerId() const { return m_customerId; }

    QString name() const { return m_name; }
    void setName(const QString& name);
    std::optional<int> sex() const { return m_sex; }
    void setSex(std::optional<int> sex);
    std::optional<int> groupId() const { return m_groupId; }
    void setGroupId(std::optional<int> groupId);
    QString remark() const { return m_remark; }
    void setRemark(const QString& remark);
    // The office mobile number a caller fills in; a new customer gets it as a number row
    // when first posted, and the column itself is saved empty.
    QString mp1() const { return m_mp1; }
    void setMp1(const QString& mp1);
    bool isModified() const { return m_modified; }

    // Writes a new customer or the changes of a stored one; answers its id.
    std::optional<int> post();
    QString lastError() const { return m_lastError; }

    // The number type of the first number of a new customer: mobile for 13x and 15x.
    static int mp1Type(const QString& trimmedMp1);

private:
    QVariantMap columns() const;

    QSqlDatabase m_db;
    CustomerStore& m_store;
    std::optional<int> m_customerId;
    QString m_name;
    std::optional<int> m_sex;
    std::optional<int> m_groupId;
    QString m_remark;
    QString m_mp1;
    bool m_modified = false;
    QString m_lastError;
};
