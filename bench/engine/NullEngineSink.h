#pragma once

#include "engine/EngineSink.h"

// A sink that shows nothing, so a benchmark measures the pass and not a window.
class NullEngineSink : public EngineSink
{
public:
    int addOutgoing(SmsListRow) override { return ++m_key; }
    void setOutgoingStatus(int, const QString&) override {}
    void addIncoming(const SmsListRow&) override {}
    void countersChanged() override {}
    void deviceEvent(int, const QString&) override {}
    void networkEvent(const QString&, int) override {}
    void pauseSending() override {}
    void notify(const QString&) override {}

private:
    int m_key = 0;
};
