#include "platform/host/HeapPolicy.h"

#include <malloc.h>

namespace host {

namespace {

constexpr int kTrimThresholdBytes = 128 << 20;
constexpr int kMmapThresholdBytes = 32 << 20;

}  // namespace

void KeepFreedHeapMemory()
{
    // Fixed thresholds also stop the allocator from moving them with each large free.
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
}

}  // namespace host
