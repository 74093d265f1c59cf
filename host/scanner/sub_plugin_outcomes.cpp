#include "host/scanner/sub_plugin_outcomes.h"

#include <chrono>

namespace heliodrum {

size_t CSubPluginOutcomes::Asked() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_outcomes.push_back(EOutcome::kRunning);
    return m_outcomes.size() - 1;
}

void CSubPluginOutcomes::Settle(size_t number, EScanStatus status) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (number >= m_outcomes.size()) return;
        m_outcomes[number] =
            status == EScanStatus::kTimeout || status == EScanStatus::kCrashed ? EOutcome::kFailed : EOutcome::kOther;
    }
    m_changed.notify_all();
}

bool CSubPluginOutcomes::LastFailedAlike(const std::function<bool()>& stopped) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_most == 0 || m_outcomes.size() < m_most) return false;
    for (;;) {
        bool running = false;
        for (size_t i = m_outcomes.size() - m_most; i < m_outcomes.size(); ++i) {
            if (m_outcomes[i] == EOutcome::kOther) return false;
            running |= m_outcomes[i] == EOutcome::kRunning;
        }
        if (!running) return true;
        // a stop is looked at now and then: it comes from no request's end
        m_changed.wait_for(hold, std::chrono::milliseconds(100));
        if (stopped && stopped()) return false;
    }
}

}  // namespace heliodrum
