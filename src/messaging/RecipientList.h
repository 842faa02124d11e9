#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The recipient list of the picker: one row per number with the customer's name, both
// trimmed. A number occurs at most once.
class RecipientList : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, NumberColumn, ColumnCount };

    struct Entry
    {
        QString name;
        QString number;
    };

    explicit RecipientList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool contains(const QString& number) const { return m_numbers.contains(number.trimmed()); }
    // Adds a row unless the number is blank or already listed; says whether it did.
    bool append(const QString& name, const QString& number);
    // Adds the entries whose numbers are new, as one insertion; returns how many.
    int append(const QList<Entry>& entries);
    // Makes room for that many more rows at once, so that a long run of appends does
    // not stop now and then to move every row and number already listed.
    void reserve(int moreRows);
    void removeAt(int row);
    void clear();

    // The numbers of every row, in order: what the opener reads after OK.
    QStringList numbers() const;
    const QList<Entry>& entries() const { return m_entries; }

private:
    QList<Entry> m_entries;
    QSet<QString> m_numbers;
};

Q_DECLARE_TYPEINFO(RecipientList::Entry, Q_RELOCATABLE_TYPE);
