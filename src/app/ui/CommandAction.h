#pragma once

#include <QAction>

// A menu or navigation command that can tell whether anything beyond its own menu and
// button took it.
class CommandAction : public QAction
{
public:
    using QAction::QAction;
    void markUnwired() { m_unwiredReceivers = triggeredReceivers(); }
    bool isWired() const { return triggeredReceivers() > m_unwiredReceivers; }

private:
    int triggeredReceivers() const { return receivers(SIGNAL(triggered(bool))); }

    int m_unwiredReceivers = 0;
};
