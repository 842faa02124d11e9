#pragma once

#include "engine/SmsListRow.h"

#include <QString>

// Where the send and receive passes report what the monitor shows. The passes run on
// the send thread; an implementation hands everything on to the user-interface thread.
class EngineSink
{
public:
    virtual ~EngineSink() = default;

    // Adds a row to the outgoing list; returns its key for later status changes.
    virtual int addOutgoing(SmsListRow row) = 0;
    virtual void setOutgoingStatus(int key, const QString& status) = 0;
    virtual void addIncoming(const SmsListRow& row) = 0;
    // The sent, failed or received counter changed.
    virtual void countersChanged() = 0;
    // slot 1 or 2, or -1 for no device.
    virtual void deviceEvent(int slot, const QString& text) = 0;
    virtual void networkEvent(const QString& text, int code) = 0;
    // The gateway balance is too low: sending pauses until the gateway starts again.
    virtual void pauseSending() = 0;
    // Text for the notification pop-up.
    virtual void notify(const QString& text) = 0;
};
