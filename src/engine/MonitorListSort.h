#pragma once

#include "phone/SmsServerSettings.h"

// The sort order of one of the monitor's three lists, kept in SmsServer.ini: a click
// on the header of the stored column turns the direction round, a click on another
// column sorts by it in the stored direction.
class MonitorListSort
{
public:
    MonitorListSort(SmsServerSettings& settings, SmsServerSettings::SortList list);

    int column() const;
    // true ascending, false (the default) descending.
    bool ascending() const;
    void headerClicked(int column);

private:
    SmsServerSettings& m_settings;
    SmsServerSettings::SortList m_list;
};
