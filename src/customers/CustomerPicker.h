#pragma once

#include "CustomerIds.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// What the search dialog hands back to the window that opened it: the customer that
// had the focus, and on OK the numbers and names of the selected customers (or, in the
// add-number mode, the number given by the caller added to the focused customer). The
// state stays between showings, as each calling window keeps its dialog.
class CustomerPicker
{
public:
    enum Mode {
        AddNumber = 1,
        AllNumbers = 2,
        // Any other value: fax numbers only.
        FaxNumbers = 3,
    };

    explicit CustomerPicker(const QSqlDatabase& db);

    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    void setNumberToAdd(const QString& number) { m_numberToAdd = number; }
    QString numberToAdd() const { return m_numberToAdd; }

    // CustomerIds::deletedCustomer until a result had a focused customer.
    int chosenCustomerId() const { return m_chosenCustomerId; }
    // Parallel lists, filled on an OK close in the modes other than AddNumber.
    const QStringList& numbers() const { return m_numbers; }
    const QStringList& names() const { return m_names; }

    // The dialog was hidden. focused: the focused customer when a result is open;
    // selected: the selected customers, in the list's order. False when a database
    // statement failed (lastError()).
    bool close(std::optional<int> focused, bool accepted, const QList<int>& selected);

    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    int m_mode = AllNumbers;
    QString m_numberToAdd;
    int m_chosenCustomerId = CustomerIds::deletedCustomer;
    QStringList m_numbers;
    QStringList m_names;
    QString m_lastError;
};
