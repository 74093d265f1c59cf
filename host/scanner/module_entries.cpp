/*
 * Collects one module's entries under a mutex and hands them to the record callback once. That
 * happens when the worker has closed the module and every reserved place is filled, whichever
 * comes last.
 */
#include "host/scanner/module_entries.h"

namespace heliodrum {

void CModuleEntries::Add(SPluginEntry entry) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.push_back(std::move(entry));
}

size_t CModuleEntries::Reserve() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.emplace_back();
    ++m_open;
    // The index stays valid for Fill even when later pushes reallocate.
    return m_entries.size() - 1;
}

void CModuleEntries::Fill(size_t place, SPluginEntry entry) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_entries[place] = std::move(entry);
    --m_open;
    RecordIfDone(hold);
}

void CModuleEntries::Close(bool whole) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_closed = true;
    m_whole = whole;
    RecordIfDone(hold);
}

void CModuleEntries::RecordIfDone(std::unique_lock<std::mutex>& hold) {
    if (!m_closed || m_open > 0 || m_recorded) return;
    m_recorded = true;
    std::vector<SPluginEntry> entries;
    if (m_whole) entries = std::move(m_entries);
    // The callback runs unlocked, and m_recorded stops any later call from recording again.
    hold.unlock();
    // what is asked for one by one, and what its answers are, is not kept in the list
    for (SPluginEntry& entry : entries) {
        entry.subPlugins.clear();
        entry.moduleBrowse.reset();
    }
    m_record(std::move(entries), m_whole);
}

}  // namespace heliodrum
