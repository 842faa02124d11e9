#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct CustomerGroup
{
    int id = 0;
    QString name;
    int parentId = -1;
    bool hasChildren = false;
};

// The tree of customer groups in cust_group. Every change is one transaction; new
// group ids are taken inside it (largest plus one).
class CustomerGroups
{
public:
    // The parent id of a top-level group.
    static constexpr int topLevel = -1;

    explicit CustomerGroups(const QSqlDatabase& db);

    // The groups directly below parentId, in the order the database returns them, each
    // with whether it has groups of its own. Empty on failure (lastError()).
    std::optional<QList<CustomerGroup>> children(int parentId) const;
    std::optional<CustomerGroup> group(int groupId) const;

    // Adds a group named name (trimmed) below parentId and returns its id; nothing for a
    // blank name or a failure.
    std::optional<int> create(const QString& name, int parentId);
    // Renames a group to name (trimmed); a blank name changes nothing and fails.
    bool rename(int groupId, const QString& name);

    enum class Removal {
        Removed,
        // The default group is never deleted.
        DefaultGroup,
        HasSubgroups,
        Failed,
    };
    // Deletes a group without sub-groups and puts its customers into the default group.
    Removal remove(int groupId);

    // Puts the customers into the group, all of them or none.
    bool moveCustomers(const QList<int>& customerIds, int groupId);

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString& error) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
