#pragma once
// A scan's live events, one JSON object each, for a host that watches a scan
// as it runs: what `heliodrum-scan --progress json` writes as JSON Lines and
// what the C interface hands its callback. Every event has a "type" and a
// "seq" (1, 2, 3, ... within one scan); the first, "scan-started", names the
// events' version and the list's. The types and their members are defined in
// host/scan-events.schema.json.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/discovery/module_discovery.h"
#include "host/list/plugin_list.h"
#include "host/scanner/pool_work.h"

namespace heliodrum {

// The events' version: a host reads an event of a newer version it does not
// know by the members it knows; members are only ever added. 2: the checks'
// events (check-started, check-finished) and counts.
constexpr int kScanEventsVersion = 2;

struct SScanEnd {
    std::vector<SPluginEntry> scanned;      // this run's entries
    std::vector<SPluginEntry> checkedOnly;  // entries of unchanged modules it only checked
    size_t listEntries = 0;
    double seconds = 0;
    std::string listPath;
    bool listSaved = false;
    bool stopped = false;
    size_t modulesSaved = 0;     // modules this run scanned whole and saved
    size_t modulesCutShort = 0;  // modules a stop left unfinished, not saved
    size_t missing = 0;          // entries whose module file is gone
    size_t servers = 0;
};

class CScanEvents {
public:
    // `sink` gets each event, one at a time; null: events are dropped.
    explicit CScanEvents(std::function<void(const nlohmann::json&)> sink) : m_sink(std::move(sink)) {}
    bool Wanted() const { return static_cast<bool>(m_sink); }

    void ScanStarted(const std::string& listPath);
    // What was found and what of it this run scans.
    // `toCheck`: unchanged modules checked without being scanned again.
    void ModulesFound(const std::vector<SModuleFile>& found, size_t toScan, size_t unchanged, size_t notForAServer,
                      size_t toCheck = 0);
    void PoolEvent(const SPoolEvent& event);
    // An entry is complete; a failure is told first as a "failure" event.
    void EntryFinished(const SPluginEntry& entry);
    void Warning(const std::string& text);
    void ScanEnded(const SScanEnd& end);

private:
    void Send(nlohmann::json event);

    std::function<void(const nlohmann::json&)> m_sink;
    std::mutex m_lock;
    long long m_sequence = 0;
};

}  // namespace heliodrum
