#pragma once

#include <QSqlDatabase>
#include <QString>

// The rows a newly delivered database holds: the administrator, the default customer
// group, the lookup lists, switches and templates of sys_params, the holidays and the
// reference tables (area codes, mobile-number ranges, common and short numbers).
//
// The administrator (user_id 0, "admin") is delivered with an EMPTY passwd column. An
// empty stored passwd means "no password set": it is the empty password. The login
// accepts the empty password for such a row and stores a real hash once a password
// is chosen.
class DeliveredState
{
public:
    // Inserts the rows into the tables Schema::create made. Runs inside the caller's
    // transaction when there is one.
    static bool populate(const QSqlDatabase& db, QString* error);

    // The id and name of the default customer group.
    static constexpr int DefaultGroupId = -999;
    static QString defaultGroupName() { return QStringLiteral("默认分组"); }
    static constexpr int AdminUserId = 0;
    static QString adminUserName() { return QStringLiteral("admin"); }
};
