#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The customers of one group for the customer list window, read in batches as the view
// scrolls, so that a group of a hundred thousand customers shows at once and never sits
// in memory as a whole. The quick filter narrows the group by name, company and
// addresses.
class CustomerListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        SexColumn,
        CompanyColumn,
        CompanyAddrColumn,
        AddrColumn,
        IdColumn,
        ColumnCount
    };
    static constexpr int batchSize = 200;

    explicit CustomerListModel(const QSqlDatabase& db, QObject* parent = nullptr);

    // Shows the group's customers (none for no group) and reads the first batch.
    bool setGroup(std::optional<int> groupId);
    std::optional<int> groupId() const { return m_groupId; }
    // Narrows the group to customers whose name, company or an address contains text
    // (trimmed); blank text shows the whole group.
    bool setFilter(const QString& text);
    QString filter() const { return m_filter; }
    // Reads the group again.
    bool refresh();

    // Every customer of the group that passes the filter, loaded or not.
    int totalCount() const { return m_total; }
    int customerId(int row) const;
    // -1 when the customer is not (yet) loaded.
    int rowOf(int customerId) const;
    // Rereads one loaded customer after a change; a new customer of the group is added
    // when the rows up to it are loaded.
    bool customerChanged(int customerId);
    // Drops customers that were deleted or moved away.
    void customersRemoved(const QList<int>& customerIds);
    QString lastError() const { return m_lastError; }

    // Drags carry the selected customers' ids, comma separated, under this type.
    void setDragMimeType(const QString& mimeType) { m_mimeType = mimeType; }

    static QString sexText(const QVariant& sex);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

private:
    struct Row
    {
        int id = 0;
        QString values[IdColumn];
    };

    QString whereClause() const;
    void bindWhere(QSqlQuery& query) const;
    bool reload();
    bool readRows(QList<Row>& rows, std::optional<int> afterId, std::optional<int> onlyId, int limit);
    bool fail(const QString& error);

    QSqlDatabase m_db;
    std::optional<int> m_groupId;
    QString m_filter;
    QList<Row> m_rows;
    int m_total = 0;
    bool m_atEnd = true;
    QString m_mimeType;
    QString m_lastError;
};
