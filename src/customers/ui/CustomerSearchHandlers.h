#pragma once

#include <QString>
#include <functional>

class QWidget;

// What the search windows ask of the program around them. A handler that is not set
// makes its command say "此功能尚未开放" through notice.
struct CustomerSearchHandlers
{
    // A short text for the status bar.
    std::function<void(const QString&)> notice;
    // Hands a number to the desktop for dialling.
    std::function<void(const QString&)> dial;
    // Opens the customer editor on a customer; true when it closed with OK.
    std::function<bool(int customerId, QWidget* parent)> edit;

    void tell(const QString& text) const
    {
        if (notice)
            notice(text);
    }
    static QString notYetAvailable() { return QStringLiteral("此功能尚未开放"); }
};
