/*
 * Reads and writes one list's sort column and direction straight through SmsServerSettings,
 * keeping no copy of its own.
 */
#include "MonitorListSort.h"

MonitorListSort::MonitorListSort(SmsServerSettings& settings, SmsServerSettings::SortList list)
    : m_settings(settings)
    , m_list(list)
{}

int MonitorListSort::column() const
{
    return m_settings.sortColumn(m_list);
}

bool MonitorListSort::ascending() const
{
    return m_settings.sortUp(m_list);
}

void MonitorListSort::headerClicked(int column)
{
    bool up = ascending();
    // Example: with column 2 stored descending, clicking 2 stores 2 ascending; clicking 4 stores 4
    // descending.
    if (column == this->column())
        up = !up;
    m_settings.setSort(m_list, column, up);
}
