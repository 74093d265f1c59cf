#pragma once
// One scan a host started through the C interface: the scanner command
// (RunScan) on a thread of its own, its events handed to the host's callback
// and kept for polling, its stop, its end and how it ended.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/c_api/heliodrum_scan.h"
#include "host/scanner/scan_options.h"

namespace heliodrum {

// Where a scan's events go.
struct SEventDelivery {
    heliodrum_scan_event_callback callback = nullptr;
    void* context = nullptr;
    bool polling = false;  // also kept for NextEvent
};

struct SScanOutcome {
    int exitCode = 1;
    bool listSaved = false;
    bool stopped = false;
    std::string failure;  // why the scan itself failed; empty when it ran to its end
};

// Makes a host's options into what RunScan takes, as the command line does:
// the servers next to this library when none are named, a Wine prefix's
// standard locations, the defaults, every path full against the working
// folder of this call, quiet output. False with `problem` set when there is
// nothing to scan.
bool PrepareHostScanOptions(SScanOptions& options, std::string& problem);

class CRunningScan {
public:
    // Starts the scan (throws std::system_error without a thread). `options`
    // are prepared; what only the scan's thread should do (walking the
    // standard locations) is done there.
    CRunningScan(const SScanOptions& options, const SEventDelivery& delivery);
    // Cancels the scan and waits for its end; never from its own callback.
    ~CRunningScan();
    CRunningScan(const CRunningScan&) = delete;
    CRunningScan& operator=(const CRunningScan&) = delete;

    void Cancel() { m_stop = true; }

    enum class ENext { kEvent, kTimeout, kEnded };
    // The next event kept for polling, waiting up to `timeoutMs`
    // (HELIODRUM_SCAN_WAIT_FOREVER: no limit).
    ENext NextEvent(uint32_t timeoutMs, std::string& text);
    bool Polled() const { return m_delivery.polling; }

    // True once the scan has ended, waiting up to `timeoutMs` for it.
    bool Wait(uint32_t timeoutMs);
    // Meaningful once Wait returned true.
    SScanOutcome Outcome();

    // True on a thread that is inside this scan's callback just now.
    bool InOwnCallback() const;

private:
    void Run(SScanOptions options);
    void Deliver(const nlohmann::json& event);
    // Waits on m_changed until `done` or the time is up; m_lock held.
    template <typename TDone>
    bool WaitFor(std::unique_lock<std::mutex>& hold, uint32_t timeoutMs, TDone done);

    const SEventDelivery m_delivery;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::string> m_events;  // kept for polling, not yet taken
    bool m_ended = false;
    SScanOutcome m_outcome;
    std::thread m_thread;  // last: it starts once everything else is in place
};

}  // namespace heliodrum
