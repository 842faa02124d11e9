#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One row of the customer field catalogue (sys_params type -1): a cust_info column the
// customer windows can show, under a label the user may change.
struct CustomerField
{
    int paramId = 0;         // param_id (0 for rows not read from the database)
    QString initialLabel;    // param_name, never changed
    QString label;           // param_value, the label shown
    bool showInLists = true; // remark "1"
    bool showOnPopup = true; // presave1 "1"
    QString column;          // presave2, the cust_info column
    QString position;        // presave3, kept as text
    int width = 0;           // presave4, display width
};

class CustomerFields
{
public:
    // The catalogue's rows ordered by position as text ("10" before "2"), the order in
    // which the main window reads them.
    static QList<CustomerField> read(const QSqlDatabase& db, QString* error = nullptr);
    // The 33 rows the upgrade writes, in their order.
    static const QList<CustomerField>& defaults();
    // Inserts one catalogue row as the upgrade and the field configuration write it.
    static bool insert(const QSqlDatabase& db, const CustomerField& field, QString* error = nullptr);
    // Deletes every row of the catalogue and inserts the given ones, in one transaction.
    static bool replaceAll(const QSqlDatabase& db, const QList<CustomerField>& fields,
                           QString* error = nullptr);
};
