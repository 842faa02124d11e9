#pragma once

#include <atomic>

// What the user-interface thread and the send thread share. Plain atomics: the send
// thread only reads the method and the stop request, and counts.
struct EngineState
{
    // 0 phone, 1 mobile gateway (SmsService), 2 telecom gateway (TeleService).
    std::atomic<int> method = 1;
    // Set while the engine stops or the method changes; a pass ends after the SMS
    // it is handling.
    std::atomic<bool> stopRequest = false;
    std::atomic<int> sent = 0;
    std::atomic<int> failed = 0;
    std::atomic<int> received = 0;
    std::atomic<int> minPhoneLen = 5;
};
