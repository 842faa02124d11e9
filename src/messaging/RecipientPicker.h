#pragma once

#include "RecipientList.h"
#include "RecipientSource.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The rules of the recipient picker ("收信人"): which customers a tree node lists, and
// how a customer, a group or everybody goes into the recipient list. In the birthday
// mode the only node is today's birthday customers.
class RecipientPicker
{
public:
    // The opener's mode that limits the picker to today's birthday customers; any other
    // value browses the customer groups.
    static constexpr int birthdayMode = 2;

    RecipientPicker(const QSqlDatabase& db, int mode);

    bool isBirthdayMode() const { return m_mode == birthdayMode; }
    RecipientList& list() { return m_list; }
    const RecipientList& list() const { return m_list; }

    // The customers a node lists: the group's own (not its subgroups'), or in the
    // birthday mode the birthday customers whatever groupId says.
    std::optional<QList<RecipientSource::Customer>> customers(int groupId) const;

    // Adds the mobile numbers of one customer. Returns what the user is told: that the
    // customer has no mobile number, or for each number already listed that it is.
    // Nothing on a database failure (lastError()).
    std::optional<QStringList> addCustomer(int customerId, const QString& name);

    // The rows (RecipientSource::numbers()) of ">>" (the group, or the birthday
    // customers) and of "加入所有客户" (everybody, or the birthday customers), with the
    // position the last of them reaches at most.
    struct Rows
    {
        QSqlQuery query;
        int lastPosition = 0;
    };
    std::optional<Rows> groupRows(int groupId);
    // Everybody's numbers also get room made for them in the list up front.
    std::optional<Rows> allRows();

    QString lastError() const { return m_source.lastError(); }

private:
    std::optional<Rows> rows(RecipientSource::Scope scope, int groupId);

    RecipientSource m_source;
    int m_mode;
    RecipientList m_list;
};
