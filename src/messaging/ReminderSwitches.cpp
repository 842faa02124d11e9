/*
 * Keeps one copy of the birthday and holiday reminder switches for the whole program. current()
 * reads the copy lazily from sys_params on first use. apply() writes only the switches that
 * changed, inside one transaction, and changes the copy only once that transaction has committed.
 */
#include "ReminderSwitches.h"

#include "db/Database.h"
#include "db/SysParams.h"
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString on = QStringLiteral("1");
const QString off = QStringLiteral("0");

} // namespace

ReminderSwitches& ReminderSwitches::current(const QSqlDatabase& db)
{
    static ReminderSwitches switches;
    if (!switches.m_loaded)
        switches.load(db);
    return switches;
}

void ReminderSwitches::load(const QSqlDatabase& db)
{
    m_birthday = SysParams::value(db, SysParams::BirthdayReminder) == on;
    m_holiday = SysParams::value(db, SysParams::HolidayReminder) == on;
    // The copy counts as loaded only when the connection was open. A first call on a closed
    // database leaves both switches off, and the next current() reads them again.
    m_loaded = db.isOpen();
}

bool ReminderSwitches::apply(const QSqlDatabase& db, bool birthday, bool holiday, QString* error)
{
    // When nothing changed, no transaction is opened and nothing is written.
    if (birthday == m_birthday && holiday == m_holiday)
        return true;
    Transaction t(db);
    if (!t.isActive()) {
        if (error)
            *error = t.error();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
            "update sys_params set param_value=:param_value where param_type_id=:param_type_id"));
    const auto write = [&](bool value, int type) {
        q.bindValue(QStringLiteral(":param_value"), value ? on : off);
        q.bindValue(QStringLiteral(":param_type_id"), type);
        if (q.exec())
            return true;
        if (error)
            *error = Database::describe(db, q.lastError());
        return false;
    };
    // The || stops at the first failed write, so a failing birthday write never attempts the
    // holiday write.
    if ((birthday != m_birthday && !write(birthday, SysParams::BirthdayReminder))
        || (holiday != m_holiday && !write(holiday, SysParams::HolidayReminder)))
        return false;
    if (!t.commit()) {
        if (error)
            *error = t.error();
        return false;
    }
    // The copy is set only after a successful commit, so a failed apply leaves it as it was.
    m_birthday = birthday;
    m_holiday = holiday;
    return true;
}
