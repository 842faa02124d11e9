#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>

// The delete cascade, one statement per table for all the customers (or business
// records) at once: the ids go in as one bound JSON array. Runs inside the caller's
// transaction; the paths of the related files are handed back for removal after commit.
class DeleteCascade
{
public:
    explicit DeleteCascade(const QSqlDatabase& db);

    bool customers(const QList<int>& customerIds, QStringList* files);
    bool businessRecords(const QList<int>& busiIds, QStringList* files);

    QSqlError lastError() const { return m_error; }

private:
    static QString jsonArray(const QList<int>& ids);
    // Runs a statement; a query's first column is appended to collected.
    bool run(const char* sql, const QVariantList& values, QStringList* collected = nullptr);

    QSqlDatabase m_db;
    QSqlError m_error;
};
