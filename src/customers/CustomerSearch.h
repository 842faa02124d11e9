#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

// What the user typed into the search boxes; each is trimmed, an empty one is no
// condition. A customer matches when its name or company contains name, one of its
// numbers contains tel, and its home or company address contains addr: contains as like
// '%…%' reads it, with the text taken literally ('%', '_' and quotes are characters like
// any other) and upper and lower case of the Latin letters alike.
struct CustomerSearchCriteria
{
    QString name, tel, addr;

    bool isEmpty() const;
};

struct CustomerSearchHit
{
    int customerId = 0;
    QString name;
    QStringList numbers;
};

// Finds customers through the full-text index (CustomerSearchIndex), which narrows the
// candidates; every candidate is checked against the stored columns, so the result is the
// one of a plain like scan.
class CustomerSearch
{
public:
    enum class Order {
        // The database's order, as the search dialog lists them.
        OldestFirst,
        // Newest first, as the search frame lists them.
        NewestFirst,
    };
    // The search dialog's row limit.
    static constexpr int dialogLimit = 100;

    explicit CustomerSearch(const QSqlDatabase& db);

    // At most limit customers (0: all) with their numbers. Empty on failure too
    // (lastError() then says why).
    QList<CustomerSearchHit> find(const CustomerSearchCriteria& criteria, int limit,
                                  Order order = Order::OldestFirst) const;

    // The search as an executed, forward-only query over the given cust_info columns (in
    // that order), for result lists that read their rows a page at a time: after, when
    // given, is the last customer of the previous page, and the query starts behind it.
    // Nothing for an unknown column or a failure.
    std::optional<QSqlQuery> run(const CustomerSearchCriteria& criteria, int limit, Order order,
                                 const QStringList& columns, std::optional<int> after = std::nullopt) const;

    // "%" + term with '\', '%' and '_' escaped by '\' + "%".
    static QString likePattern(const QString& term);

    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    mutable QString m_lastError;
};
