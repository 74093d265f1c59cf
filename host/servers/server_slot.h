#pragma once
// One running scan server with its dump folder and the watch on that folder:
// started until its first prompt (its banner checked), asked for one whole
// answer at a time, and stopped in order, retired at once, or waited for to
// its end after a crash. What the pool, the benchmark and the tests that talk
// to real servers all go through.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/discovery/pe_machine.h"
#include "host/servers/server_process.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

struct SSlotLaunch {
    std::wstring executable;
    // The architecture the server must name in its banner.
    EModuleKind kind = EModuleKind::kX64;
    // The server's own dump folder (it is created); empty: the server writes no dump.
    std::wstring dumpFolder;
    double startSeconds = 60;
    // Borrowed, may be null: a job object that ends the server with its owner.
    HANDLE job = nullptr;
    // The memory (process_memory.h) past which a request's server is ended;
    // 0: no limit.
    uint64_t memoryLimitBytes = 0;
};

enum class EAskEnd {
    kAnswered,  // one whole answer, and the server prompted again
    kTimedOut,  // no whole answer by the deadline; the server still runs
    kCrashed,   // the server ended, or it is writing its dump
    kSlow,      // still at work when the caller's patience ran out; the server still runs
    kOverMemory,  // it held more memory than its limit; the server still runs
};

// How a server that crashed under a request ended.
struct SServerEnd {
    bool exited = false;  // false: it did not end in time and was terminated
    DWORD exitCode = 0;
    std::wstring dump;  // the dump it wrote into its folder since it started, if any
    std::vector<std::string> lines;  // what it wrote after the lines already collected
};

class CServerSlot {
public:
    // Starts a server and reads up to its first prompt. Null with `error` in
    // words when it cannot be started, does not prompt in time, or is not a
    // scan server of the architecture asked for; `lasting` then says whether
    // another try would meet the same (no server given, one of another build
    // or architecture, a file that is not there or no program), or could
    // start where this one did not (a process the system could not make just
    // now, a server that ended or hung before its prompt).
    static std::unique_ptr<CServerSlot> Start(const SSlotLaunch& launch, std::string& error,
                                              bool* lasting = nullptr);
    ~CServerSlot();
    CServerSlot(const CServerSlot&) = delete;
    CServerSlot& operator=(const CServerSlot&) = delete;

    EModuleKind Kind() const { return m_kind; }
    bool IsRunning() const { return m_process.IsRunning(); }
    const std::vector<std::string>& Banner() const { return m_banner; }

    // Lines that came while no request was under way: a plug-in still running
    // in the server wrote them, so its next answers cannot be trusted.
    bool HasStrayLines() { return !m_process.TakeLines().empty(); }

    // Sends one request line (without its line feed).
    bool Send(const std::string& line);
    // Collects the answer to the request sent into `lines`, which grow over
    // calls, until the prompt that follows a whole report, the server's end
    // or its dump's first byte, `deadline`, or `patience` (tick counts in
    // milliseconds; the sooner of the two ends the wait), or its memory
    // passing its limit (looked at every kMemoryLookMs while it works).
    EAskEnd Collect(std::vector<std::string>& lines, ULONGLONG deadline, ULONGLONG patience = ~0ull);
    // Send and Collect.
    EAskEnd Ask(const std::string& line, std::vector<std::string>& lines, DWORD timeoutMs);

    // After a crash: waits for the server's end (its dump written) and ends it
    // if it does not end in time.
    SServerEnd WaitForEnd(DWORD timeoutMs);
    // Ends the server at once: it hung, or its pipe carries lines it did not
    // write. Returns the lines it wrote since the last collection.
    std::vector<std::string> Retire();
    // Closes the request pipe and waits for the server to stop in order.
    void Stop(DWORD timeoutMs = 10000);

    DWORD ProcessId() const { return m_process.ProcessId(); }
    // What it may hold before Collect ends with kOverMemory; 0: no limit.
    uint64_t MemoryLimit() const { return m_memoryLimit; }
    // Borrowed: valid while the slot lives.
    HANDLE ProcessHandle() const { return m_process.ProcessHandle(); }

private:
    CServerSlot() = default;
    // The dump this server wrote since it started, if any.
    std::wstring NewDump() const;

    CServerProcess m_process;
    EModuleKind m_kind = EModuleKind::kX64;
    std::vector<std::string> m_banner;
    std::wstring m_dumpFolder;
    std::set<std::wstring> m_dumpsBefore;
    // without a watch a crash is still seen, only later: when its server has
    // written its dump and ended
    CScopedChangeNotification m_dumpWatch;
    uint64_t m_memoryLimit = 0;
};

// How a server is started: CServerSlot::Start, or a stand-in of a test's.
using ServerStarter =
    std::function<std::unique_ptr<CServerSlot>(const SSlotLaunch& launch, std::string& error, bool& lasting)>;
// The waits before the second and the third try of a server's start: a start
// that fails for a passing reason (the system short of resources a moment, a
// server that ended before its prompt) is tried three times in all.
constexpr DWORD kStartRetryWaitsMs[] = {200, 500};
constexpr int kMostStartTries = sizeof kStartRetryWaitsMs / sizeof kStartRetryWaitsMs[0] + 1;
// Starts a server through `start`, up to `tries` times (at most
// kMostStartTries) with the waits of kStartRetryWaitsMs between them, fewer
// when a failure is lasting. `before`, when given, is called before each try
// with its number from 1 (a new dump folder for each, say). Null with the
// last try's `error`, followed by how many tries were made when more than one.
std::unique_ptr<CServerSlot> StartTrying(const ServerStarter& start, SSlotLaunch launch, int tries, std::string& error,
                                         const std::function<void(int, SSlotLaunch&)>& before = nullptr);

// How often a working server's memory is looked at: within about a second of
// passing its limit, a server is ended.
constexpr DWORD kMemoryLookMs = 250;

// The banner line a server of `kind` starts with.
std::string ExpectedBanner(EModuleKind kind);

}  // namespace heliodrum
