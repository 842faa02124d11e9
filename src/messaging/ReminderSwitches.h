#pragma once

#include <QSqlDatabase>
#include <QString>

// The two greeting reminder switches (sys_params rows 15, birthday, and 16, holiday) as
// the program holds them while it runs; the reminder generator reads this copy.
class ReminderSwitches
{
public:
    // The program's copy; read from the database the first time it is asked for.
    static ReminderSwitches& current(const QSqlDatabase& db);

    bool birthday() const { return m_birthday; }
    bool holiday() const { return m_holiday; }

    // Reads both rows ("1" on, anything else off; a missing row counts as off).
    void load(const QSqlDatabase& db);

    // Takes the settings window's two check boxes when it closes: each switch that
    // differs is set here and written to its row; both writes are one transaction.
    // Unchanged switches are not written. False when writing failed (error), and the
    // copy then stays as it was.
    bool apply(const QSqlDatabase& db, bool birthday, bool holiday, QString* error = nullptr);

private:
    bool m_loaded = false;
    bool m_birthday = false;
    bool m_holiday = false;
};
