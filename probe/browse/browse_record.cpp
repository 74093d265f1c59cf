/*
 * Keeps the record's lists within bounds, takes ownership of every pointer handed in, and deletes
 * what it cannot keep.
 */
#include "probe/browse/browse_record.h"

#include <new>

void CBrowseRecord::AddPreset(CPresetItem* item) {
    // This is counted before the null check, so a preset whose item failed to allocate still
    // counts.
    ++m_presetCount;
    if (!item) return;
    if (m_presets.GetCount() >= pipe_protocol::kMostPresetItems || !m_presets.Add(item)) delete item;
}

void CBrowseRecord::AddAraFactory(CAraFactoryInfo* factory) {
    if (factory && !m_araFactories.Add(factory)) delete factory;
}

void CBrowseRecord::AddProblem(const CWideString& problem) {
    if (m_problems.GetCount() >= kMostProblems) {
        ++m_problemsLeftOut;
        return;
    }
    auto* copy = new (std::nothrow) CWideString(problem);
    if (copy && !m_problems.Add(copy)) delete copy;
}
