/*
 * Returns the pinned time while one is set and the system time otherwise; a mutex guards the
 * pinned value across threads.
 */
#include "Clock.h"

#include <QMutex>

namespace {
QMutex mutex;
QDateTime fixedNow;
} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&mutex);
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& fixed)
{
    QMutexLocker lock(&mutex);
    fixedNow = fixed;
}

void Clock::reset()
{
    setFixed(QDateTime());
}
