#pragma once

#include "core/SendingMethod.h"

#include <atomic>

// What the user-interface thread and the send thread share. Plain atomics: the send
// thread only reads the method and the stop request, and counts.
struct EngineState
{
    std::atomic<SendingMethod> method = SendingMethod::MobileGateway;
    // Set while the engine stops or the method changes; a pass ends after the SMS
    // it is handling.
    std::atomic<bool> stopRequest = false;
    std::atomic<int> sent = 0;
    std::atomic<int> failed = 0;
    std::atomic<int> received = 0;
    // Jobs of the send thread that ended in an error (reported in the event log).
    std::atomic<int> errors = 0;
    std::atomic<int> minPhoneLen = 5;
};
