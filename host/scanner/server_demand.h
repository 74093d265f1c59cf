#pragma once
// When a pool starts one more server. A server's start costs about as much as
// a few dozen small requests (more on a busy machine); a second server only
// pays for it when there is plenty of work left for it. So the pool starts
// with one server and adds one while the work left per running server
// outlasts a server's start by a wide margin, never more than it may run.
#include <cstddef>

namespace heliodrum {

struct SServerDemand {
    size_t queued = 0;       // modules waiting for a worker
    size_t running = 0;      // workers (each with at most one server)
    size_t allowed = 1;      // the most workers the scan may run
    size_t modulesDone = 0;  // modules finished so far
    double moduleSeconds = 0;  // their requests' time, all together
    double startSeconds = 0;   // a server's start, on average so far
};

// The work left per running server must outlast a start this many times over.
constexpr double kStartsOfWorkPerServer = 10;

inline bool AnotherServerPays(const SServerDemand& demand) {
    if (demand.queued == 0 || demand.running >= demand.allowed) return false;
    if (demand.running == 0) return true;
    // what the work costs is known only once a module has been scanned
    if (demand.modulesDone == 0 || demand.queued <= demand.running) return false;
    const double perModule = demand.moduleSeconds / static_cast<double>(demand.modulesDone);
    const double leftPerServer = static_cast<double>(demand.queued) * perModule / static_cast<double>(demand.running);
    return leftPerServer > kStartsOfWorkPerServer * demand.startSeconds;
}

}  // namespace heliodrum
