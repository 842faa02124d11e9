#pragma once

#include <QDate>
#include <QDateTime>

// The program's one source of "now", so that reminders, timed SMS and "today" can be
// tested with a fixed time instead of by waiting.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Tests only: pins the clock until reset() is called.
    static void setFixed(const QDateTime& fixed);
    static void reset();
};
