#pragma once

#include "RecipientList.h"

#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>

// Adds the rows of a (name, number) query to a recipient list a slice at a time, so the
// window that shows the list keeps answering while many thousands of numbers come in.
// Numbers already listed are skipped without a word.
class RecipientBulkAdd : public QObject
{
    Q_OBJECT

public:
    // Rows read per slice: a few milliseconds of work between two turns of the event loop.
    static constexpr int sliceRows = 4000;

    explicit RecipientBulkAdd(RecipientList* list, QObject* parent = nullptr);

    // Starts reading query: executed, forward only, over (name, number, position) in
    // rising positions up to lastPosition; the progress follows the positions. Any run
    // still going is dropped.
    void start(QSqlQuery query, int lastPosition);
    void cancel();
    bool isRunning() const { return m_timer.isActive(); }

    // Reads one slice; the timer calls it, tests may too.
    void readSlice();

Q_SIGNALS:
    void progress(int position, int lastPosition);
    // All rows were read; added of them were new numbers.
    void finished(int added);

private:
    QPointer<RecipientList> m_list;
    QSqlQuery m_query;
    QTimer m_timer;
    int m_lastPosition = 0;
    int m_position = 0;
    int m_added = 0;
};
