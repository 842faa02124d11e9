#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

struct PhraseGroup
{
    int id = 0;
    QString name;
};

struct Phrase
{
    int id = 0;
    QString message;
    int groupId = 0;
};

// The phrase library: categories (smsTemplGroup) and their phrases (smstempl). Every
// change is one transaction; ids are the database's own.
class PhraseLibrary
{
public:
    // What the columns hold at most; longer texts are refused.
    static constexpr int groupNameLength = 50;
    static constexpr int messageLength = 255;

    explicit PhraseLibrary(const QSqlDatabase& db);

    // The categories whose name contains filter (trimmed; empty: all), in id order.
    // Nothing on failure (lastError()).
    std::optional<QList<PhraseGroup>> groups(const QString& filter = {}) const;
    // The phrases of one category whose text contains filter, in id order.
    std::optional<QList<Phrase>> phrases(int groupId, const QString& filter = {}) const;
    // The category of that exact name, if there is one.
    std::optional<PhraseGroup> findGroup(const QString& name) const;

    std::optional<int> addGroup(const QString& name);
    bool renameGroup(int groupId, const QString& name);
    // Its phrases stay stored; no category shows them any more.
    bool removeGroups(const QList<int>& groupIds);

    std::optional<int> addPhrase(int groupId, const QString& message);
    // Adds the phrase to the category of that name, creating the category first when
    // there is none; both in one transaction.
    std::optional<int> addPhraseToGroup(const QString& groupName, const QString& message);
    bool updatePhrase(int phraseId, const QString& message);
    bool removePhrases(const QList<int>& phraseIds);

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString& error) const;
    bool checkLength(const QString& text, int limit, const QString& what) const;
    bool removeRows(const QString& table, const QList<int>& ids);
    // One statement in a transaction of its own: the new row's id, or nothing.
    std::optional<int> insertRow(const QString& sql, const QVariantList& values);
    // One statement that must change exactly one row; goneMessage when it changed none.
    bool updateRow(const QString& sql, const QVariantList& values, const QString& goneMessage);

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
