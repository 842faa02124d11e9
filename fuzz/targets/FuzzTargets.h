#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Each harness takes one input and returns an empty string when every property held,
// else what went wrong. The libFuzzer entry turns a complaint into a crash; the
// regression test shows it as a failure. Memory faults show under the sanitizers.
namespace FuzzTargets {

// Unscrambling whatever a conf.ini holds, and scrambling then unscrambling a text.
QString scramble(const uint8_t* data, size_t size);
// An ini file as found on disk, then one write: the written value reads back from the
// file and every other key reads as before.
QString ini(const uint8_t* data, size_t size);
// A gateway reply handed to one operation of either service proxy.
QString soapReply(const uint8_t* data, size_t size);

} // namespace FuzzTargets
