#include "targets/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

// One harness per executable: VELMORA_FUZZ_TARGET names its function in FuzzTargets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString complaint = FuzzTargets::VELMORA_FUZZ_TARGET(data, size);
    if (!complaint.isEmpty()) {
        std::fprintf(stderr, "property failed: %s\n", complaint.toUtf8().constData());
        std::abort();
    }
    return 0;
}
