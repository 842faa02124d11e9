#pragma once

#include "CustomerSearch.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>

// The result list of the customer search: the numbers column, then the customer columns
// (columns()), read from the search a hundred rows at a time as the view asks for them,
// so a search that finds every customer shows its first rows at once. Each page is a
// query of its own that starts behind the last customer read: no statement stays open
// between pages, which would keep the connection reading an old state of the file and
// make its next write fail when another program wrote meanwhile. Captions and
// visibility follow the customer field catalogue (sys_params type -1).
class CustomerResultModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int numbersColumn = 0;
    static constexpr int batchSize = 100;

    explicit CustomerResultModel(const QSqlDatabase& db, QObject* parent = nullptr);

    // The cust_info columns after the numbers column, in order; cust_id last.
    static const QStringList& columns();
    int columnOf(const QString& column) const;
    // Whether the catalogue shows the column (the numbers column and cust_id aside).
    bool catalogueShows(int column) const;

    // Shows sex as "男", "女" or "未知" instead of its stored value.
    void setSexAsWords(bool words) { m_sexAsWords = words; }
    void setNumbersCaption(const QString& caption) { m_numbersCaption = caption; }

    // Runs a search; false on a database error (lastError()), the list then empty.
    bool search(const CustomerSearchCriteria& criteria, int limit, CustomerSearch::Order order);
    // Whether a search has been run (the result is "open").
    bool isOpen() const { return m_open; }
    void clear();

    int customerId(int row) const;
    QString customerName(int row) const;
    // The customer's numbers, read when first asked for.
    QStringList numbers(int row) const;
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void loadCatalogue();

    QSqlDatabase m_db;
    CustomerSearchCriteria m_criteria;
    int m_limit = 0;
    CustomerSearch::Order m_order = CustomerSearch::Order::OldestFirst;
    bool m_more = false;
    bool m_open = false;
    bool m_sexAsWords = false;
    QString m_numbersCaption = QStringLiteral("电话");
    QList<QList<QVariant>> m_rows;
    mutable QHash<int, QStringList> m_numbers;
    QHash<QString, std::pair<QString, bool>> m_catalogue;
    QString m_lastError;
};
