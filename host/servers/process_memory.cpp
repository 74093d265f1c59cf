/*
 * Returns the larger of a process's private usage and its working set, taken from the extended
 * psapi counters, or 0 when the query fails.
 */
#include "host/servers/process_memory.h"

#include <psapi.h>

namespace heliodrum {

uint64_t ProcessMemoryBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return 0;
    const uint64_t privateBytes = counters.PrivateUsage;
    const uint64_t workingSet = counters.WorkingSetSize;
    return privateBytes > workingSet ? privateBytes : workingSet;
}

}  // namespace heliodrum
