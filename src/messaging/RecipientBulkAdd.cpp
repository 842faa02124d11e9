/*
 * A zero-interval QTimer calls readSlice() on each pass of the event loop until the query runs out
 * or cancel() stops it. Each call appends up to sliceRows rows to the list in one insertion and
 * reports progress by row position.
 */
#include "RecipientBulkAdd.h"

#include <QVariant>

RecipientBulkAdd::RecipientBulkAdd(RecipientList* list, QObject* parent)
    : QObject(parent)
    , m_list(list)
{
    // An interval of 0 fires as soon as the event loop has handled pending events, so input and
    // painting are handled between two slices.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RecipientBulkAdd::readSlice);
}

void RecipientBulkAdd::start(QSqlQuery query, int lastPosition)
{
    m_query = std::move(query);
    m_lastPosition = lastPosition;
    m_position = 0;
    m_added = 0;
    Q_EMIT progress(0, m_lastPosition);
    m_timer.start();
}

void RecipientBulkAdd::cancel()
{
    m_timer.stop();
    m_query.finish();
}

void RecipientBulkAdd::readSlice()
{
    // m_list is a QPointer, so a list destroyed mid-run ends the reading instead of being used.
    if (!m_list) {
        cancel();
        return;
    }
    QList<RecipientList::Entry> slice;
    slice.reserve(sliceRows);
    bool more = true;
    while (slice.size() < sliceRows && (more = m_query.next())) {
        slice.append({m_query.value(0).toString(), m_query.value(1).toString()});
        m_position = m_query.value(2).toInt();
    }
    m_added += m_list->append(slice);
    // At the end the position jumps to the last position, so the bar always reaches full.
    if (!more)
        m_position = m_lastPosition;
    // Numbers stored by another writer since the start may lie past the last position.
    m_lastPosition = std::max(m_lastPosition, m_position);
    Q_EMIT progress(m_position, m_lastPosition);
    if (!more) {
        cancel();
        Q_EMIT finished(m_added);
    }
}
