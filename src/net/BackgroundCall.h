#pragma once

#include "SoapError.h"

#include <QObject>
#include <functional>
#include <optional>

// Runs a blocking web-service call on a short-lived thread of its own and hands the
// outcome to done on the context object's thread, so a window stays responsive while
// it waits. done is dropped when the context is gone by then.
namespace BackgroundCall {

void run(QObject* context, std::function<void()> work,
         std::function<void(const std::optional<SoapError>&)> done);

} // namespace BackgroundCall
