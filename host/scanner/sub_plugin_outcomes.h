#pragma once
// What became of the sub-plug-ins of one module asked for so far, for the
// rule that stops asking once several in a row timed out or crashed. Their
// requests end on the worker's thread or, when they crash or are slow, on a
// background one, in any order; a decision that hangs on one still running
// waits for it, so a slow but working sub-plug-in never counts as failed.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "host/list/plugin_list.h"

namespace heliodrum {

class CSubPluginOutcomes {
public:
    explicit CSubPluginOutcomes(size_t mostFailuresInARow) : m_most(mostFailuresInARow) {}

    // A new request was sent; its number, for Settle.
    size_t Asked();
    // What became of request `number` (a crash may be retried and settle
    // again as something else).
    void Settle(size_t number, EScanStatus status);
    // True when the last requests asked, as many as the rule counts, all
    // timed out or crashed. Waits while one of them still runs and the
    // others failed, until it settles or `stopped` says the scan stops.
    bool LastFailedAlike(const std::function<bool()>& stopped);

private:
    enum class EOutcome { kRunning, kFailed, kOther };
    const size_t m_most;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<EOutcome> m_outcomes;
};

}  // namespace heliodrum
