#pragma once
// The entries of one module as they become known: the worker adds them in
// order, a crashed request's entry is filled in later by the pool, and the
// module goes into the results once, when it is whole. A scan stopped before
// all of a module's sub-plug-ins were asked for leaves the module out of the
// results, so the next run asks for it again instead of keeping half of it.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "host/list/plugin_list.h"

namespace heliodrum {

class CModuleEntries {
public:
    // Gets the module's entries when it is whole; nothing (`whole` false) when
    // it was cut short.
    using TRecord = std::function<void(std::vector<SPluginEntry> entries, bool whole)>;
    explicit CModuleEntries(TRecord record) : m_record(std::move(record)) {}

    void Add(SPluginEntry entry);
    // Keeps a place for an entry that `Fill` completes, from any thread.
    size_t Reserve();
    void Fill(size_t place, SPluginEntry entry);
    // The worker is done with the module; `whole`: every request it names was
    // asked. The module is recorded now or when its last place is filled.
    void Close(bool whole);

private:
    void RecordIfDone(std::unique_lock<std::mutex>& hold);

    TRecord m_record;
    std::mutex m_lock;
    std::vector<SPluginEntry> m_entries;
    size_t m_open = 0;  // reserved places not yet filled
    bool m_closed = false;
    bool m_whole = false;
    bool m_recorded = false;
};

}  // namespace heliodrum
