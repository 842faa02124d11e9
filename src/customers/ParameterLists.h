#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// One entry of the user's lookup lists in sys_params (types 0 to 6).
struct ParameterEntry
{
    int paramId = 0;
    QString value;
    QString remark;
};

// The seven lookup lists ("来往类型" ... "订单状态"); a list's type is its position.
class ParameterLists
{
public:
    explicit ParameterLists(const QSqlDatabase& db);

    static QStringList listNames();

    std::optional<QList<ParameterEntry>> entries(int listType);
    // The new entry carries its list's type and name; answers its param_id.
    std::optional<int> add(int listType, const QString& value, const QString& remark);
    bool update(const ParameterEntry& entry);
    bool remove(int paramId);
    QString lastError() const { return m_lastError; }

private:
    bool exec(const QString& sql, const QVariantMap& values);
    bool fail(const QString& error);

    QSqlDatabase m_db;
    QString m_lastError;
};
