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
    // Larger blocks (a whole schedule's entries at a large studio) come from the heap too: a
    // mapping of their own would be given back at each free and faulted in again at each use.
    mallopt(M_MMAP_MAX, 0);
}

}  // namespace host
