#include "host/c_api/running_scan.h"

#include <windows.h>

#include <chrono>

#include "host/discovery/module_discovery.h"
#include "host/scanner/scan_command.h"
#include "host/scanner/scan_locations.h"

namespace heliodrum {

namespace {

// The scan whose callback this thread is in, if any.
thread_local const CRunningScan* t_inCallbackOf = nullptr;

// The folder of this library's file, with its last backslash: the package
// installs the servers next to it, whatever program loaded it.
std::wstring LibraryFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LibraryFolder), &self))
        return std::wstring();
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return std::wstring();
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

}  // namespace

bool PrepareHostScanOptions(SScanOptions& options, std::string& problem) {
    UseServersIn(LibraryFolder(), options);
    // as --wine-prefix on the command line
    if (!options.winePrefix.empty() && options.folders.empty()) options.standardLocations = true;
    if (options.folders.empty() && !options.standardLocations) {
        problem = "no folder to scan: add one, or ask for the standard locations";
        return false;
    }
    // relative paths mean the working folder of the host's call: the host may
    // change it as soon as the scan starts, before the scan's thread reads
    // them (and a server starts from its path all through the scan)
    for (std::wstring& folder : options.folders) folder = FullPath(folder);
    if (!options.serverX86.empty()) options.serverX86 = FullPath(options.serverX86);
    if (!options.serverX64.empty()) options.serverX64 = FullPath(options.serverX64);
    CompleteScanOptions(options);
    // a library writes nothing to its host's console; the events tell all
    options.progress = EProgressStyle::kQuiet;
    return true;
}

CRunningScan::CRunningScan(const SScanOptions& options, const SEventDelivery& delivery)
    : m_delivery(delivery), m_thread([this, options] { Run(options); }) {}

CRunningScan::~CRunningScan() {
    Cancel();
    if (m_thread.joinable()) m_thread.join();
}

void CRunningScan::Run(SScanOptions options) {
    // a module's folder on a missing drive must not stop the scan on a box;
    // the thread's own mode, so the host's process keeps its own
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, nullptr);
    SScanOutcome outcome;
    try {
        UseStandardLocations(options);
        SScanHooks hooks;
        hooks.event = [this](const nlohmann::json& event) { Deliver(event); };
        hooks.stop = &m_stop;
        const SScanRun run = RunScan(options, hooks);
        outcome.exitCode = run.exitCode;
        outcome.stopped = run.facts.stopped;
    } catch (const std::exception& error) {
        outcome.failure = std::string("the scan failed: ") + error.what();
    } catch (...) {
        outcome.failure = "the scan failed";
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // whether the list was written, the scan's last event says
    outcome.listSaved = outcome.failure.empty() && m_outcome.listSaved;
    m_outcome = outcome;
    m_ended = true;
    m_changed.notify_all();
}

void CRunningScan::Deliver(const nlohmann::json& event) {
    // an event that cannot be handed on is lost, never the scan's end
    try {
        const std::string text = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (event.value("type", std::string()) == "scan-ended") {
            std::lock_guard<std::mutex> hold(m_lock);
            m_outcome.listSaved = event.value("listSaved", false);
        }
        if (m_delivery.callback) {
            t_inCallbackOf = this;
            m_delivery.callback(m_delivery.context, text.c_str());
            t_inCallbackOf = nullptr;
        }
        if (m_delivery.polling) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_events.push_back(text);
            m_changed.notify_all();
        }
    } catch (...) {
        t_inCallbackOf = nullptr;
    }
}

template <typename TDone>
bool CRunningScan::WaitFor(std::unique_lock<std::mutex>& hold, uint32_t timeoutMs, TDone done) {
    if (timeoutMs == HELIODRUM_SCAN_WAIT_FOREVER) {
        m_changed.wait(hold, done);
        return true;
    }
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), done);
}

CRunningScan::ENext CRunningScan::NextEvent(uint32_t timeoutMs, std::string& text) {
    std::unique_lock<std::mutex> hold(m_lock);
    WaitFor(hold, timeoutMs, [this] { return !m_events.empty() || m_ended; });
    if (!m_events.empty()) {
        text = std::move(m_events.front());
        m_events.pop_front();
        return ENext::kEvent;
    }
    return m_ended ? ENext::kEnded : ENext::kTimeout;
}

bool CRunningScan::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(m_lock);
    return WaitFor(hold, timeoutMs, [this] { return m_ended; });
}

SScanOutcome CRunningScan::Outcome() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_outcome;
}

bool CRunningScan::InOwnCallback() const { return t_inCallbackOf == this; }

}  // namespace heliodrum
