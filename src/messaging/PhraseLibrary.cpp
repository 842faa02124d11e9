/*
 * Reads and changes the phrase categories and their phrases over one database connection. Reads
 * build a forward-only query and return the rows in id order, or nothing on failure. Changes first
 * pass checkLength, then go through insertRow, updateRow or removeRows; each of these opens a
 * Transaction, runs its statement and commits. Every failure passes through fail(), which keeps
 * the message in m_lastError (mutable, so const reads can set it) and returns false. Callers that
 * return std::nullopt therefore leave the reason in lastError().
 */
#include "PhraseLibrary.h"

#include "customers/CustomerSearch.h"
#include "customers/TableIds.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

PhraseLibrary::PhraseLibrary(const QSqlDatabase& db)
    : m_db(db)
{}

// Returning false lets callers write "return fail(...)" or "t.commit() || fail(...)".
bool PhraseLibrary::fail(const QString& error) const
{
    m_lastError = error;
    return false;
}

// Blankness is judged on the trimmed text but length on the text as given. With a limit of 3, "  a
// " is refused for its 5 characters. size() counts UTF-16 code units.
bool PhraseLibrary::checkLength(const QString& text, int limit, const QString& what) const
{
    if (text.trimmed().isEmpty())
        return fail(what + QStringLiteral("不能为空"));
    if (text.size() > limit)
        return fail(what + QStringLiteral("不能超过%1个字").arg(limit));
    return true;
}

std::optional<QList<PhraseGroup>> PhraseLibrary::groups(const QString& filter) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // A blank filter lists every category.
    const QString term = filter.trimmed();
    if (term.isEmpty()) {
        q.prepare(QStringLiteral("select ID, ClassName from smsTemplGroup order by ID"));
    } else {
        // The pattern comes from CustomerSearch::likePattern and is matched with backslash as the
        // escape character.
        q.prepare(QStringLiteral("select ID, ClassName from smsTemplGroup where ClassName like ? escape '\\' "
                                 "order by ID"));
        q.addBindValue(CustomerSearch::likePattern(term));
    }
    if (!q.exec()) {
        fail(Database::describe(m_db, q.lastError()));
        return std::nullopt;
    }
    QList<PhraseGroup> result;
    while (q.next())
        result.append({q.value(0).toInt(), q.value(1).toString()});
    return result;
}

std::optional<QList<Phrase>> PhraseLibrary::phrases(int groupId, const QString& filter) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const QString term = filter.trimmed();
    // The placeholders are bound in the order they appear: groupId first, then the pattern only
    // when a filter was given.
    QString sql = QStringLiteral("select ID, Message, group_id from smstempl where group_id = ?");
    if (!term.isEmpty())
        sql += QStringLiteral(" and Message like ? escape '\\'");
    q.prepare(sql + QStringLiteral(" order by ID"));
    q.addBindValue(groupId);
    if (!term.isEmpty())
        q.addBindValue(CustomerSearch::likePattern(term));
    if (!q.exec()) {
        fail(Database::describe(m_db, q.lastError()));
        return std::nullopt;
    }
    QList<Phrase> result;
    while (q.next())
        result.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return result;
}

std::optional<PhraseGroup> PhraseLibrary::findGroup(const QString& name) const
{
    QSqlQuery q(m_db);
    // If several categories share the name, the one with the lowest id is returned.
    q.prepare(QStringLiteral(
            "select ID, ClassName from smsTemplGroup where ClassName = ? order by ID limit 1"));
    q.addBindValue(name);
    if (!q.exec()) {
        fail(Database::describe(m_db, q.lastError()));
        return std::nullopt;
    }
    // A name that is not found also returns nothing, but lastError() is left untouched.
    if (!q.next())
        return std::nullopt;
    return PhraseGroup{q.value(0).toInt(), q.value(1).toString()};
}

std::optional<int> PhraseLibrary::addGroup(const QString& name)
{
    if (!checkLength(name, groupNameLength, QStringLiteral("分类名称")))
        return std::nullopt;
    // The name is not looked up first, so this does not stop a second category with the same name.
    return insertRow(QStringLiteral("insert into smsTemplGroup(ClassName) values(?)"), {name});
}

bool PhraseLibrary::renameGroup(int groupId, const QString& name)
{
    if (!checkLength(name, groupNameLength, QStringLiteral("分类名称")))
        return false;
    // An id that no longer exists changes no row, and the user is then told the category is gone.
    return updateRow(QStringLiteral("update smsTemplGroup set ClassName = ? where ID = ?"), {name, groupId},
                     QStringLiteral("该分类已不存在"));
}

std::optional<int> PhraseLibrary::insertRow(const QString& sql, const QVariantList& values)
{
    // Each single-statement change gets a transaction of its own; any early return comes before
    // commit().
    Transaction t(m_db);
    if (!t.isActive()) {
        fail(t.error());
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        fail(Database::describe(m_db, q.lastError()));
        return std::nullopt;
    }
    // The id is taken from this query before commit(), while its last insert is still the one just
    // run.
    const int id = q.lastInsertId().toInt();
    if (!t.commit()) {
        fail(t.error());
        return std::nullopt;
    }
    return id;
}

bool PhraseLibrary::updateRow(const QString& sql, const QVariantList& values, const QString& goneMessage)
{
    Transaction t(m_db);
    if (!t.isActive())
        return fail(t.error());
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (!q.exec())
        return fail(Database::describe(m_db, q.lastError()));
    // An id that was deleted in the meantime changes 0 rows; the method then returns with
    // goneMessage before committing.
    if (q.numRowsAffected() != 1)
        return fail(goneMessage);
    return t.commit() || fail(t.error());
}

bool PhraseLibrary::removeRows(const QString& table, const QList<int>& ids)
{
    Transaction t(m_db);
    if (!t.isActive())
        return fail(t.error());
    QSqlQuery q(m_db);
    // The table name is put into the text rather than bound; only removeGroups and removePhrases
    // call this, each with a fixed name. The one prepared statement is run once per id, so an id
    // that is not found deletes nothing without an error, and an empty list just commits.
    q.prepare(QStringLiteral("delete from %1 where ID = ?").arg(table));
    for (const int id : ids) {
        q.addBindValue(id);
        if (!q.exec())
            return fail(Database::describe(m_db, q.lastError()));
    }
    return t.commit() || fail(t.error());
}

bool PhraseLibrary::removeGroups(const QList<int>& groupIds)
{
    return removeRows(QStringLiteral("smsTemplGroup"), groupIds);
}

bool PhraseLibrary::removePhrases(const QList<int>& phraseIds)
{
    return removeRows(QStringLiteral("smstempl"), phraseIds);
}

std::optional<int> PhraseLibrary::addPhrase(int groupId, const QString& message)
{
    if (!checkLength(message, messageLength, QStringLiteral("短语内容")))
        return std::nullopt;
    return insertRow(QStringLiteral("insert into smstempl(Message, group_id) values(?, ?)"),
                     {message, groupId});
}

// Both texts are checked before the transaction opens, so a refused text touches no table.
std::optional<int> PhraseLibrary::addPhraseToGroup(const QString& groupName, const QString& message)
{
    if (!checkLength(groupName, groupNameLength, QStringLiteral("分类名称"))
        || !checkLength(message, messageLength, QStringLiteral("短语内容")))
        return std::nullopt;
    Transaction t(m_db);
    if (!t.isActive()) {
        fail(t.error());
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    // Reports the error of the shared query q, whichever of the three statements failed.
    const auto failed = [&] {
        fail(Database::describe(m_db, q.lastError()));
        return std::nullopt;
    };
    // The look-up and the insert must see the same categories: take the write lock first.
    if (!TableIds::claimWriteLock(q, &m_lastError))
        return std::nullopt;
    q.prepare(QStringLiteral("select ID from smsTemplGroup where ClassName = ? order by ID limit 1"));
    q.addBindValue(groupName);
    if (!q.exec())
        return failed();
    // The existing category's id, or the id of the one created just below.
    int groupId = 0;
    if (q.next()) {
        groupId = q.value(0).toInt();
    } else {
        q.prepare(QStringLiteral("insert into smsTemplGroup(ClassName) values(?)"));
        q.addBindValue(groupName);
        if (!q.exec())
            return failed();
        groupId = q.lastInsertId().toInt();
    }
    q.prepare(QStringLiteral("insert into smstempl(Message, group_id) values(?, ?)"));
    q.addBindValue(message);
    q.addBindValue(groupId);
    if (!q.exec())
        return failed();
    // Read before commit(), for the same reason as in insertRow. The new category and the phrase
    // are committed together, and any earlier return skips the commit.
    const int id = q.lastInsertId().toInt();
    if (!t.commit()) {
        fail(t.error());
        return std::nullopt;
    }
    return id;
}

bool PhraseLibrary::updatePhrase(int phraseId, const QString& message)
{
    if (!checkLength(message, messageLength, QStringLiteral("短语内容")))
        return false;
    return updateRow(QStringLiteral("update smstempl set Message = ? where ID = ?"), {message, phraseId},
                     QStringLiteral("该短语已不存在"));
}
