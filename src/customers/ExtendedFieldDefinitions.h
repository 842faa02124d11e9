#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// What a user-defined field extends; stored as cust_ext_object.ext_filed_type.
enum class ExtendedFieldKind { Customer = 0, BusinessRecord = 1, Question = 2 };

struct ExtendedFieldDefinition
{
    int extId = 0; // 0 for a definition not yet stored
    QString name;
    int valueType = 0; // "字符串", "数字", ... in the order of valueTypeNames()
    bool isTel = false;
    ExtendedFieldKind kind = ExtendedFieldKind::Customer;
    int rowHeight = 0;
    QDateTime created;
    QDateTime updated;
};

// The definitions of user-defined fields (cust_ext_object) and the value rows that
// follow them: a new field gives every existing record of its kind an empty value, a
// renamed customer field renames its values, a deleted field takes its values along.
class ExtendedFieldDefinitions
{
public:
    static constexpr int minimumRowHeight = 20;
    static constexpr int maximumRowHeight = 500;

    explicit ExtendedFieldDefinitions(const QSqlDatabase& db);

    std::optional<QList<ExtendedFieldDefinition>> list(ExtendedFieldKind kind);
    // Stores a new definition under the next free id; answers that id.
    std::optional<int> add(const ExtendedFieldDefinition& definition);
    // Stores the name, tel flag and row height of a stored definition.
    bool update(const ExtendedFieldDefinition& definition);
    bool remove(int extId, ExtendedFieldKind kind);
    QString lastError() const { return m_lastError; }

    static int clampedRowHeight(int height);
    static QStringList valueTypeNames();
    static QStringList kindNames();

private:
    bool fail(const QString& error);

    QSqlDatabase m_db;
    QString m_lastError;
};
