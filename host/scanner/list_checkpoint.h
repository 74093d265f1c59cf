#pragma once
// The list saved while a scan goes on, so that a scanner (or a host that
// embeds it) killed at any moment loses at most the last seconds of finished
// work: the next run finds those modules unchanged. Each save is the final
// save's (the list as it is on disk now, with this scan's whole modules so far
// in place of their old entries) under the same lock, written and renamed in
// one piece; a module cut short is never in it. A save that cannot be made
// (another scan holds the lock, the list cannot be read) waits for the next.
#include <windows.h>

#include <string>
#include <vector>

#include "host/list/plugin_list.h"
#include "host/list/scan_plan.h"

namespace heliodrum {

class CScanPool;

class CListCheckpoint {
public:
    // Whole modules recorded since the last save are saved after this long...
    static constexpr ULONGLONG kEveryMs = 2000;
    // ...or at once after a module that took at least this long, whose work
    // is the most to lose.
    static constexpr double kLongModuleSeconds = 1.0;

    CListCheckpoint(std::wstring listPath, const SScanPlan& plan) : m_listPath(std::move(listPath)), m_plan(plan) {}

    // On the scan's thread, between the pool's ticks.
    void Tick(CScanPool& pool);
    size_t Saves() const { return m_saves; }

private:
    bool Save();

    std::wstring m_listPath;
    const SScanPlan& m_plan;
    std::vector<SPluginEntry> m_results;  // the pool's results so far
    bool m_unsaved = false;
    bool m_long = false;
    ULONGLONG m_lastSave = GetTickCount64();
    size_t m_saves = 0;
};

}  // namespace heliodrum
