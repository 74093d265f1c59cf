#include "host/scanner/list_checkpoint.h"

#include "host/list/list_lock.h"
#include "host/scanner/scan_pool.h"

namespace heliodrum {

void CListCheckpoint::Tick(CScanPool& pool) {
    const size_t before = m_results.size();
    pool.CopyResults(before, m_results);
    for (size_t i = before; i < m_results.size(); ++i) {
        m_unsaved = true;
        if (m_results[i].seconds >= kLongModuleSeconds) m_long = true;
    }
    if (!m_unsaved || (!m_long && GetTickCount64() - m_lastSave < kEveryMs)) return;
    if (Save()) {
        m_unsaved = m_long = false;
        ++m_saves;
    }
    m_lastSave = GetTickCount64();
}

bool CListCheckpoint::Save() {
    // no waiting: the scan goes on, and the next tick tries again
    const CListLock lock(m_listPath, 0);
    if (!lock.IsHeld()) return false;
    std::vector<SPluginEntry> current;
    size_t skipped = 0;
    std::string problem;
    // a list that cannot be read now is the final save's to deal with
    if (!LoadList(m_listPath, current, skipped, problem)) return false;
    return SaveList(m_listPath, MergeIntoCurrentList(current, m_plan, m_results), problem);
}

}  // namespace heliodrum
