/*
 * Collects every callback an engine pass makes into public lists and counters, so a test can
 * inspect them afterwards. addOutgoing hands out keys 1, 2, 3… in call order. setOutgoingStatus
 * uses such a key to index back into outgoing, so it must only receive keys this sink returned.
 */
#pragma once

#include "engine/EngineSink.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Keeps what a pass reported, for the tests to look at.
class RecordingSink : public EngineSink
{
public:
    int addOutgoing(SmsListRow row) override
    {
        row.key = int(outgoing.size()) + 1;
        outgoing.append(row);
        // The initial status is recorded too, so statusesOf lists a row's history starting with
        // the status it was added with.
        statuses.append({row.key, row.status});
        return row.key;
    }
    void setOutgoingStatus(int key, const QString& status) override
    {
        statuses.append({key, status});
        // key - 1 undoes the one-based numbering from addOutgoing; key 3 updates outgoing[2].
        outgoing[key - 1].status = status;
    }
    void addIncoming(const SmsListRow& row) override { incoming.append(row); }
    void countersChanged() override { ++counterChanges; }
    void deviceEvent(int slot, const QString& text) override { deviceEvents.append({slot, text}); }
    void networkEvent(const QString& text, int code) override { networkEvents.append({text, code}); }
    void pauseSending() override { ++pauses; }
    void notify(const QString& text) override { notifications.append(text); }

    // The status texts one row's cell went through.
    QStringList statusesOf(int key) const
    {
        QStringList result;
        for (const auto& [k, text] : statuses)
            if (k == key)
                result << text;
        return result;
    }

    QList<SmsListRow> outgoing;
    QList<QPair<int, QString>> statuses;
    QList<SmsListRow> incoming;
    QList<QPair<int, QString>> deviceEvents;
    QList<QPair<QString, int>> networkEvents;
    QStringList notifications;
    int counterChanges = 0;
    int pauses = 0;
};
