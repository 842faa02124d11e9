#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One user's quick contacts (quick_list), as the SMS monitor lists them: name, number
// and customer id per row, in the order they were added. Every user has a list of his
// own; a number stands only once in all lists together.
class QuickContactList : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Contact
    {
        int customerId = 0;
        QString name;
        QString number;
    };

    enum Column { SendColumn, NameColumn, NumberColumn, CustomerIdColumn, ColumnCount };

    explicit QuickContactList(const QSqlDatabase& db, QObject* parent = nullptr);

    // Reads the user's list. False when it could not be read (lastError()); the list is
    // then empty.
    bool load(int userId);

    const Contact& contact(int row) const { return m_contacts.at(row); }
    const QList<Contact>& contacts() const { return m_contacts; }

    // Adds the customer's numbers that no list holds yet to this user's list and
    // rereads it. False when nothing could be written (lastError()).
    bool addCustomer(int customerId);
    // The question asked before a row is removed.
    QString removeQuestion(int row) const;
    // Removes the row's number from this user's list. False when the row could not be
    // removed (lastError()); the list is then unchanged.
    bool remove(int row);
    // The first row whose name holds the text, ignoring case; none for an empty text.
    std::optional<int> find(const QString& text) const;

    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QSqlDatabase m_db;
    int m_userId = -1;
    QList<Contact> m_contacts;
    QString m_lastError;
};
