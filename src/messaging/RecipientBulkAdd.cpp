#include "RecipientBulkAdd.h"

#include <QVariant>

RecipientBulkAdd::RecipientBulkAdd(RecipientList* list, QObject* parent)
    : QObject(parent)
    , m_list(list)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RecipientBulkAdd::readSlice);
}

void RecipientBulkAdd::start(QSqlQuery query, int total)
{
    m_query = std::move(query);
    m_total = total;
    m_read = 0;
    m_added = 0;
    Q_EMIT progress(0, m_total);
    m_timer.start();
}

void RecipientBulkAdd::cancel()
{
    m_timer.stop();
    m_query.finish();
}

void RecipientBulkAdd::readSlice()
{
    if (!m_list) {
        cancel();
        return;
    }
    QList<RecipientList::Entry> slice;
    slice.reserve(sliceRows);
    bool more = true;
    while (slice.size() < sliceRows && (more = m_query.next()))
        slice.append({m_query.value(0).toString(), m_query.value(1).toString()});
    m_read += int(slice.size());
    m_added += m_list->append(slice);
    // A total counted before other writers added rows may be passed.
    m_total = std::max(m_total, m_read);
    Q_EMIT progress(m_read, m_total);
    if (!more) {
        cancel();
        Q_EMIT finished(m_added);
    }
}
