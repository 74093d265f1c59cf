#pragma once
// The whole scan a person or a host asks for: find the modules, decide what to
// scan, scan with the pool, merge and write the list, show the summary.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/list/plugin_list.h"
#include "host/scanner/scan_options.h"
#include "host/scanner/scan_summary.h"
#include "host/servers/server_slot.h"

namespace heliodrum {

struct SScanRun {
    int exitCode = 0;  // 0 once the list is written, whatever the plug-ins did
    std::vector<SPluginEntry> scanned;
    std::vector<SPluginEntry> list;
    SSummaryFacts facts;
};

// Fills the server paths not given yet with the servers in `folder` (with its
// last backslash), where there are any.
void UseServersIn(const std::wstring& folder, SScanOptions& options);

// Fills the defaults a command line left out: the servers next to the
// scanner, one job per processor, the list in the working folder.
void CompleteScanOptions(SScanOptions& options);

// What a host that embeds the scanner adds to a scan.
struct SScanHooks {
    // Each live event (scan_events.h), in order and one at a time, on a
    // scanner thread; with --progress json they also go to the output.
    std::function<void(const nlohmann::json&)> event;
    // Set (from any thread) to stop this scan as Ctrl+C does.
    const std::atomic<bool>* stop = nullptr;
    // How servers are started; empty: as always (CServerSlot::Start). A
    // stand-in sees each start and may fail it.
    ServerStarter startServer;
};

SScanRun RunScan(const SScanOptions& options, const SScanHooks& hooks = SScanHooks());

// Ends a running scan after its current requests (Ctrl+C).
void StopRunningScan();

}  // namespace heliodrum
