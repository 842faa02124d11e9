#pragma once

#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// The numbers of the customers chosen in the customer search, each with its
// customer's name; both lists are empty when none was chosen.
struct PickedCustomers
{
    QStringList numbers;
    QStringList names;
};

// Opens the customer search for the window and returns what was chosen after an OK
// close, nothing after Cancel.
using CustomerPickFunction = std::function<std::optional<PickedCustomers>(QWidget* window)>;
