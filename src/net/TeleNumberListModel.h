#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The read-only number lists of the fax and conference windows: one row a number
// (its caption), with the customer's name and, for a conference, the call state.
class TeleNumberListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        QString number;
        QString name;
        QString state;
    };

    // headers: the captions of the columns shown, number first.
    explicit TeleNumberListModel(QStringList headers, QObject* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    bool containsNumber(const QString& number) const;
    QStringList numbers() const;

    void append(const Row& row);
    void removeAt(int row);
    void clear();
    void setState(int row, const QString& state);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    QList<Row> m_rows;
};
