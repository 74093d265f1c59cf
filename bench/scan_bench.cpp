// Measures what a persistent scan server buys a host, each figure against its
// counterpart in the same run: one server for many plug-ins against one per
// plug-in (a), a shell's sub-plug-ins against plain requests (b), two servers
// against one (c), the server's own cost per request against a bare pipe (d),
// and the server's memory after many requests (e); a VST3 class request
// against a VST 2 one (f); a server's stop (g); what crashing plug-ins add to
// a scan (h) and what hanging ones add (i); 1,000 modules against 100 (j); a
// plug-in's check against its scan, and 20 checks on two servers against one
// (k).
// Not a test: it prints.
//
//   heliodrum-bench [--only abcdefghijk] [--full] [--processes N] [--requests N] [--held-module-only]
//
// Run from the build's bin folder; it uses ScanServer-<arch>.exe there, the
// test plug-ins in bin\plugins and the 500-sub-plug-in shell in
// bin\bench-plugins. Without --full, (a) starts 40 servers instead of 200, and
// the 32-bit build, which runs through an emulator here, uses smaller counts
// for (c) and (e); each figure prints its counts.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/servers/answer_verdict.h"
#include "host/discovery/module_discovery.h"
#include "host/scanner/scan_pool.h"
#include "host/servers/server_process.h"
#include "host/servers/server_slot.h"
#include "host/files_and_texts/utf8_text.h"
#include "server/process_handles.h"
#include "server/scan_request.h"
#include "tests/support/test_files.h"
#include "toolkit/pipe_protocol.h"
#include "toolkit/scoped_handle.h"
#include "toolkit/text_conversion.h"

namespace {

using heliodrum::CServerSlot;
using heliodrum::EAskEnd;
using heliodrum_test::RemoveTree;

const bool kIs64 = sizeof(void*) == 8;
const char* const kArch = kIs64 ? "x64" : "x86";
const DWORD kAnswerMs = 60000;

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring Bin() { return heliodrum::ExecutableFolder(); }
std::wstring Server() { return Bin() + L"ScanServer-" + heliodrum::FromUtf8(kArch) + L".exe"; }
std::wstring Plugin(const wchar_t* name) { return Bin() + L"plugins\\" + name + L".dll"; }

// A folder of copies of one plug-in, so that every request loads a module of
// its own as a folder of real plug-ins would.
class CCopies {
public:
    CCopies(const std::wstring& source, size_t count, const wchar_t* tag = L"") {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"heliodrum-bench-" + std::to_wstring(GetCurrentProcessId()) + tag;
        CreateDirectoryW(m_folder.c_str(), nullptr);
        for (size_t i = 0; i < count; ++i) {
            m_paths.push_back(m_folder + L"\\plugin-" + std::to_wstring(i) + L".dll");
            CopyFileW(source.c_str(), m_paths.back().c_str(), FALSE);
        }
    }
    ~CCopies() {
        for (const std::wstring& path : m_paths) DeleteFileW(path.c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    const std::vector<std::wstring>& Paths() const { return m_paths; }
    const std::wstring& Folder() const { return m_folder; }

private:
    std::wstring m_folder;
    std::vector<std::wstring> m_paths;
};

heliodrum::SSlotLaunch Launch(const std::wstring& dumpFolder = L"") {
    heliodrum::SSlotLaunch launch;
    launch.executable = Server();
    launch.kind = kIs64 ? heliodrum::EModuleKind::kX64 : heliodrum::EModuleKind::kX86;
    launch.dumpFolder = dumpFolder;
    launch.startSeconds = kAnswerMs / 1000.0;
    return launch;
}

std::unique_ptr<CServerSlot> StartServer(const std::wstring& dumpFolder = L"") {
    std::string error;
    std::unique_ptr<CServerSlot> server = CServerSlot::Start(Launch(dumpFolder), error);
    if (!server) {
        std::fprintf(stderr, "bench: the server did not start: %s\n", error.c_str());
        std::exit(1);
    }
    return server;
}

void StopServer(std::unique_ptr<CServerSlot>& server) {
    server->Stop(kAnswerMs);
    server.reset();
}

// Asks and checks that the plug-in was described; counts what was not.
size_t g_failures = 0;
std::vector<std::string> Ask(CServerSlot& server, const std::string& request, bool mustDescribe = true) {
    std::vector<std::string> lines;
    if (server.Ask(request, lines, kAnswerMs) != EAskEnd::kAnswered) {
        std::fprintf(stderr, "bench: no answer to %s\n", request.c_str());
        std::exit(1);
    }
    heliodrum::SPluginEntry entry;
    // the answer is read by the format the request's module path names
    entry.format = heliodrum::FormatOfRequest(request);
    heliodrum::JudgeAnswer(lines, entry);
    if (mustDescribe && entry.status != heliodrum::EScanStatus::kOk) {
        // the first few say why
        if (g_failures < 3) std::fprintf(stderr, "bench: %s: %s\n", request.c_str(), entry.reason.c_str());
        ++g_failures;
    }
    return lines;
}

std::string Request(const std::wstring& path) { return heliodrum::ToUtf8(path); }

size_t g_perPluginOverride = 0;  // --processes N
size_t g_memoryRequests = 0;     // --requests N
bool g_heldModuleOnly = false;   // --held-module-only

size_t Count(size_t full, size_t reduced, bool all) { return kIs64 || all ? full : reduced; }

// (a) one persistent server against one server process per plug-in
void PersistentAgainstPerPlugin(bool all) {
    const size_t persistentCount = 200;
    // a server here takes seconds to stop (see host/README.md), so 200
    // processes take minutes; the mean of 40 tells the same
    const size_t perPluginCount = g_perPluginOverride ? g_perPluginOverride : all ? 200 : 40;
    CCopies copies(Plugin(L"plain_effect"), persistentCount);
    double start = Now();
    auto server = StartServer();
    for (const std::wstring& path : copies.Paths()) Ask(*server, Request(path));
    StopServer(server);
    const double persistent = (Now() - start) / static_cast<double>(persistentCount);

    double phases[3] = {0, 0, 0};  // start to prompt, the request, stop to exit
    start = Now();
    for (size_t i = 0; i < perPluginCount; ++i) {
        double mark = Now();
        auto one = StartServer();
        phases[0] += Now() - mark;
        mark = Now();
        Ask(*one, Request(copies.Paths()[i]));
        phases[1] += Now() - mark;
        mark = Now();
        StopServer(one);
        phases[2] += Now() - mark;
    }
    const double perPlugin = (Now() - start) / static_cast<double>(perPluginCount);
    for (double& phase : phases) phase /= static_cast<double>(perPluginCount);
    std::printf("(a) %s persistent server: %zu plug-ins, %.1f ms each (server start included); "
                "one server per plug-in: %zu plug-ins, %.1f ms each (start %.1f, request %.1f, stop %.1f); "
                "ratio %.1fx (goal >= 5x on x64)\n",
                kArch, persistentCount, persistent * 1000, perPluginCount, perPlugin * 1000, phases[0] * 1000,
                phases[1] * 1000, phases[2] * 1000, perPlugin / persistent);
}

// Time of one in-process load and free of a module.
double LoadAndFree(const std::wstring& path, size_t count) {
    CScopedModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)).Close();
    const double start = Now();
    for (size_t i = 0; i < count; ++i) CScopedModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)).Close();
    return (Now() - start) / static_cast<double>(count);
}

size_t CountLines(const std::vector<std::string>& lines, const char* line) {
    size_t count = 0;
    for (const std::string& candidate : lines) count += candidate == line;
    return count;
}

// (f) a VST3 class request (the module held, the component created,
// initialized, its buses read, terminated) against a VST 2 plain request (the
// module loaded, probed and freed), alternating on one server
void Vst3ClassAgainstVst2Plain() {
    const size_t count = 200;
    const char* bundleArch = sizeof(void*) == 8 ? "x86_64-win" : "x86-win";
    const std::wstring module = Bin() + L"plugins\\vst3_stereo_delay.vst3\\Contents\\" +
                                heliodrum::FromUtf8(bundleArch) + L"\\vst3_stereo_delay.vst3";
    CCopies copies(Plugin(L"plain_effect"), 1);
    const std::string plain = Request(copies.Paths()[0]);
    const std::string classRequest = heliodrum::RequestLine(module, true, "4844535444656C617900000000000001");
    auto server = StartServer();
    Ask(*server, Request(module));
    Ask(*server, classRequest);
    Ask(*server, plain);
    double vst3 = 0, vst2 = 0;
    for (size_t i = 0; i < count; ++i) {
        // the plain request frees the held module, so the class request is
        // timed with its module held, as the scanner asks for classes
        Ask(*server, Request(module));
        double start = Now();
        Ask(*server, classRequest);
        vst3 += Now() - start;
        start = Now();
        Ask(*server, plain);
        vst2 += Now() - start;
    }
    StopServer(server);
    std::printf("(f) %s VST3 class request %.2f ms; VST 2 plain request %.2f ms; ratio %.2fx (goal <= 1.3x)\n", kArch,
                vst3 * 1000 / count, vst2 * 1000 / count, vst3 / vst2);
}

// (b) a shell with 500 sub-plug-ins, scanned whole on one server
void WholeShell() {
    const std::wstring shell = Bin() + L"bench-plugins\\shell_many.dll";
    auto server = StartServer();
    size_t loads = 0;
    double start = Now();
    std::vector<std::string> answer = Ask(*server, Request(shell));
    const double moduleSeconds = Now() - start;
    loads += CountLines(answer, "info:Loading library...");
    heliodrum::SPluginEntry entry;
    heliodrum::JudgeAnswer(answer, entry);
    const size_t subs = entry.report.shells.size();
    start = Now();
    for (const auto& sub : entry.report.shells) {
        answer = Ask(*server, heliodrum::RequestLine(shell, true, heliodrum::HexId(sub.first)));
        loads += CountLines(answer, "info:Loading library...");
    }
    const double perSub = (Now() - start) / static_cast<double>(subs ? subs : 1);

    // the same requests for a plain plug-in, which the server loads and frees
    // each time; the in-process load and free is taken off
    const size_t plainCount = 200;
    CCopies copies(Plugin(L"plain_effect"), 1);
    const std::string plain = Request(copies.Paths()[0]);
    Ask(*server, plain);
    start = Now();
    for (size_t i = 0; i < plainCount; ++i) Ask(*server, plain);
    const double perPlain = (Now() - start) / static_cast<double>(plainCount);
    StopServer(server);
    const double load = LoadAndFree(copies.Paths()[0], plainCount);
    std::printf("(b) %s shell with %zu sub-plug-ins: module loaded %zu time(s); shell request %.1f ms; "
                "sub-plug-in request %.2f ms; plain request %.2f ms minus in-process load and free %.2f ms = %.2f ms; "
                "ratio %.2fx (goal <= 1.2x)\n",
                kArch, subs, loads, moduleSeconds * 1000, perSub * 1000, perPlain * 1000, load * 1000,
                (perPlain - load) * 1000, perSub / (perPlain - load));
}

// Seconds of one pool run with `jobs` servers over the modules.
double PoolRun(const std::vector<std::wstring>& folders, unsigned jobs, const std::wstring& dumpFolder = L"",
               size_t* crashed = nullptr, double timeoutSeconds = 30, size_t* timedOut = nullptr,
               const std::wstring& otherBin = L"") {
    std::vector<std::string> problems;
    const std::vector<heliodrum::SModuleFile> modules = heliodrum::DiscoverModules(folders, problems);
    heliodrum::SPoolOptions options;
    options.serverX86 = options.serverX64 = Server();
    const std::wstring otherServer = otherBin + L"ScanServer-" + (kIs64 ? L"x86" : L"x64") + L".exe";
    if (!otherBin.empty()) (kIs64 ? options.serverX86 : options.serverX64) = otherServer;
    options.jobs = jobs;
    options.dumpFolder = dumpFolder;
    options.timeoutSeconds = timeoutSeconds;
    heliodrum::CScanPool pool(options);
    const double start = Now();
    heliodrum::SPoolWatch watch;
    watch.tickMs = 20;
    const auto results = pool.Run(modules, watch);
    const double seconds = Now() - start;
    if (crashed) *crashed = 0;
    if (timedOut) *timedOut = 0;
    for (const auto& result : results) {
        // a crash with its dump is what (h) asks for, a timeout what (i)
        // asks for; anything else not ok is a failure
        if (crashed && result.status == heliodrum::EScanStatus::kCrashed && !result.dump.empty()) ++*crashed;
        else if (timedOut && result.status == heliodrum::EScanStatus::kTimeout) ++*timedOut;
        else if (result.status != heliodrum::EScanStatus::kOk) ++g_failures;
    }
    return seconds;
}

// (c) two servers against one on the same modules, through the scanner's pool:
// plug-ins that do real work while they are examined (about 100 ms of table
// building in the entry point), and plug-ins that do nothing, where the pipe
// round trips through the single wineserver are all the work there is
void TwoServersAgainstOne(bool all) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    struct SKind {
        const char* what;
        std::wstring plugin;
        size_t count;
    } kinds[] = {
        {"real-work plug-ins", Bin() + L"bench-plugins\\builds_tables.dll", Count(100, 12, all)},
        {"plug-ins that do nothing", Plugin(L"plain_effect"), Count(400, 200, all)},
    };
    for (const SKind& kind : kinds) {
        CCopies copies(kind.plugin, kind.count, L"-c");
        // with a dump folder, as a scan runs: each server starts its dump writer
        // and each worker watches for a crash while it waits
        const std::wstring dumps = copies.Folder() + L"-dumps";
        CreateDirectoryW(dumps.c_str(), nullptr);
        const double one = PoolRun({copies.Folder()}, 1, dumps), two = PoolRun({copies.Folder()}, 2, dumps);
        RemoveTree(dumps);
        std::printf("(c) %s %zu %s: 1 server %.2f s, 2 servers %.2f s (%lu processors); ratio %.2fx%s\n", kArch,
                    kind.count, kind.what, one, two, static_cast<unsigned long>(system.dwNumberOfProcessors), one / two,
                    kind.count == kinds[0].count && kind.plugin == kinds[0].plugin ? " (goal >= 1.7x)" : "");
    }
}

// Copies a file or a VST3 bundle's folder with what it holds.
void CopyModule(const std::wstring& from, const std::wstring& to) {
    if (!(GetFileAttributesW(from.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
        CopyFileW(from.c_str(), to.c_str(), FALSE);
        return;
    }
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    const CScopedFindHandle search(FindFirstFileW((from + L"\\*").c_str(), &found));
    if (!search) return;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") CopyModule(from + L"\\" + name, to + L"\\" + name);
    } while (FindNextFileW(search.Get(), &found));
}

// (c) on a small folder: 20 small modules of all three formats (and of the
// other architecture, when its tree is built beside this one) with the
// default number of servers against one server
void SmallFolder() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const unsigned jobs = system.dwNumberOfProcessors ? system.dwNumberOfProcessors : 1;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"heliodrum-bench-small-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    // the other architecture's tree: <build root>\x86\bin next to <build root>\x64\bin
    std::wstring other = Bin().substr(0, Bin().size() - 1);
    other = other.substr(0, other.find_last_of(L'\\'));
    other = other.substr(0, other.find_last_of(L'\\')) + (kIs64 ? L"\\x86\\bin\\" : L"\\x64\\bin\\");
    const bool otherBuilt = GetFileAttributesW((other + L"plugins\\plain_effect.dll").c_str()) != INVALID_FILE_ATTRIBUTES;
    size_t count = 0;
    for (size_t i = 0; i < 20; ++i) {
        const std::wstring n = std::to_wstring(i);
        switch (i % 4) {
            case 0: CopyModule(Plugin(L"plain_effect"), folder + L"\\fx" + n + L".dll"); break;
            case 1: CopyModule(Bin() + L"plugins\\effect_and_synth.clap", folder + L"\\clap" + n + L".clap"); break;
            case 2:
                // a bundle's binary carries the bundle's name: each copy in a folder of its own
                CreateDirectoryW((folder + L"\\delay" + n).c_str(), nullptr);
                CopyModule(Bin() + L"plugins\\vst3_stereo_delay.vst3",
                           folder + L"\\delay" + n + L"\\vst3_stereo_delay.vst3");
                break;
            case 3:
                CopyModule(otherBuilt ? other + L"plugins\\plain_effect.dll" : Plugin(L"plain_effect"),
                           folder + L"\\other" + n + L".dll");
                break;
        }
        ++count;
    }
    const std::wstring dumps = folder + L"-dumps";
    CreateDirectoryW(dumps.c_str(), nullptr);
    // in turns, so that a change of load falls on both alike
    double one = 0, many = 0;
    for (int round = 0; round < 3; ++round) {
        one += PoolRun({folder}, 1, dumps, nullptr, 30, nullptr, otherBuilt ? other : L"");
        many += PoolRun({folder}, jobs, dumps, nullptr, 30, nullptr, otherBuilt ? other : L"");
    }
    RemoveTree(dumps);
    RemoveTree(folder);
    std::printf("(c) %s %zu small modules (VST 2, VST3, CLAP%s), three runs each: 1 server %.2f s, default %u servers "
                "at most %.2f s; ratio %.2fx (goal >= 0.9x: the default no slower)\n",
                kArch, count, otherBuilt ? ", both architectures" : "", one / 3, jobs, many / 3, one / many);
}

// A host's reading end: a thread that drains the pipe and counts lines.
class CLineSink {
public:
    CLineSink() {
        CreatePipe(m_read.Receive(), m_write.Receive(), nullptr, 1 << 16);
        m_thread = std::thread([this] {
            char chunk[4096];
            DWORD read = 0;
            while (ReadFile(m_read.Get(), chunk, sizeof chunk, &read, nullptr) && read > 0) {
                std::lock_guard<std::mutex> hold(m_lock);
                for (DWORD i = 0; i < read; ++i) m_lines += chunk[i] == '\n';
                m_changed.notify_all();
            }
        });
    }
    ~CLineSink() {
        m_write.Close();  // ends the reader
        m_thread.join();
    }
    // Borrowed: valid while the sink lives.
    HANDLE Write() const { return m_write.Get(); }
    void WaitFor(size_t lines) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_lines >= lines; });
    }

private:
    CScopedKernelHandle m_read, m_write;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_lines = 0;
};

// (d) the server's own cost per request against writing its lines through a
// pipe. The three are measured in turns, a fifth of the requests at a time, so
// that a change in the machine's load falls on all three alike.
void ServerCost() {
    const size_t count = 200, rounds = 5, perRound = count / rounds;
    CCopies copies(Plugin(L"plain_effect"), 1);
    const std::string request = Request(copies.Paths()[0]);
    auto server = StartServer();
    const std::vector<std::string> answer = Ask(*server, request);

    // the same request handled in this process, its lines going nowhere
    CScopedFileHandle nothing(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    const CWideString text = Utf8ToWide(request.c_str());
    g_outputHandle = nothing.Get();
    HandleScanCommand(text);
    g_outputHandle = nullptr;

    // the same lines, and the prompt, written and flushed one by one to a reader
    std::vector<std::string> lines = answer;
    lines.push_back(pipe_protocol::kPromptLine);
    CLineSink sink;
    size_t answersWritten = 0;

    double throughServer = 0, inProcess = 0, pipe = 0;
    for (size_t round = 0; round < rounds; ++round) {
        double start = Now();
        for (size_t i = 0; i < perRound; ++i) Ask(*server, request);
        throughServer += Now() - start;

        g_outputHandle = nothing.Get();
        start = Now();
        for (size_t i = 0; i < perRound; ++i) HandleScanCommand(text);
        inProcess += Now() - start;
        g_outputHandle = nullptr;

        start = Now();
        for (size_t i = 0; i < perRound; ++i) {
            for (const std::string& line : lines) {
                const std::string bytes = line + "\n";
                DWORD written = 0;
                WriteFile(sink.Write(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
                FlushFileBuffers(sink.Write());
            }
            sink.WaitFor(++answersWritten * lines.size());
        }
        pipe += Now() - start;
    }
    StopServer(server);
    const double requests = static_cast<double>(rounds * perRound);
    throughServer /= requests;
    inProcess /= requests;
    pipe /= requests;
    std::printf("(d) %s request through the server %.2f ms, in-process %.2f ms: server's own cost %.2f ms; "
                "%zu lines through a pipe %.2f ms; ratio %.2fx (goal <= 1.3x)\n",
                kArch, throughServer * 1000, inProcess * 1000, (throughServer - inProcess) * 1000, lines.size(),
                pipe * 1000, (throughServer - inProcess) / pipe);
}

// Private bytes where the system counts them; Wine leaves them 0 for another
// process and gives the pagefile usage instead.
SIZE_T PrivateBytes(HANDLE process, const char** which) {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return 0;
    *which = counters.PrivateUsage ? "private bytes" : "pagefile usage";
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// (e) the server's private memory after many requests against after 100
void MemoryGrowth(bool all) {
    const size_t total = g_memoryRequests ? g_memoryRequests : Count(10000, 2000, all);
    CCopies copies(Plugin(L"plain_effect"), 1);
    const std::wstring shell = Plugin(L"shell");
    const std::string requests[] = {Request(copies.Paths()[0]), Request(shell),
                                    heliodrum::RequestLine(shell, true, "0000002A"), "C:\\no such folder\\missing.dll"};
    auto server = StartServer();
    SIZE_T after100 = 0;
    const char* which = "private bytes";
    const double start = Now();
    for (size_t i = 1; i <= total; ++i) {
        // --held-module-only: the shell's sub-plug-in again and again, no
        // module loaded or freed (tells the loader's share of any growth)
        const size_t kind = g_heldModuleOnly ? (i == 1 ? 1 : 2) : i % 4;
        Ask(*server, requests[kind], kind != 3);
        if (i == 100) after100 = PrivateBytes(server->ProcessHandle(), &which);
    }
    const SIZE_T after = PrivateBytes(server->ProcessHandle(), &which);
    const double seconds = Now() - start;
    StopServer(server);
    std::printf("(e) %s %s after 100 requests %.0f KiB, after %zu %.0f KiB: growth %.0f KiB "
                "(goal < 1024 KiB); %.1f s\n",
                kArch, which, after100 / 1024.0, total, after / 1024.0, (static_cast<double>(after) - after100) / 1024.0,
                seconds);

    // The loader's share, without the server: the same module loaded and
    // freed in this process as often as the run above loaded modules.
    const size_t loads = total / 2;
    SIZE_T loaded100 = 0;
    for (size_t i = 1; i <= loads; ++i) {
        const HMODULE module = LoadLibraryW(copies.Paths()[0].c_str());
        if (!module) ++g_failures;
        else FreeLibrary(module);
        if (i == 100) loaded100 = PrivateBytes(GetCurrentProcess(), &which);
    }
    const SIZE_T loadedEnd = PrivateBytes(GetCurrentProcess(), &which);
    std::printf("(e) %s without the server, a module loaded and freed %zu times in this process: %s after 100 "
                "%.0f KiB, after %zu %.0f KiB: growth %.0f KiB\n",
                kArch, loads, which, loaded100 / 1024.0, loads, loadedEnd / 1024.0,
                (static_cast<double>(loadedEnd) - loaded100) / 1024.0);
}


// (h) 7 good modules and 3 that crash against the 7 good alone, one server at
// a time through the pool: what the crashes add, in dump times. A dump time is
// measured alone in the same run: from a crashing request to its server's end.
void CrashesAgainstGood() {
    CCopies good(Plugin(L"plain_effect"), 7, L"-good");
    CCopies crashing(Plugin(L"entry_faults"), 3, L"-crash");
    const std::wstring dumps = good.Folder() + L"-dumps";
    CreateDirectoryW(dumps.c_str(), nullptr);

    std::unique_ptr<CServerSlot> server = StartServer(dumps + L"\\alone");
    std::vector<std::string> lines;
    double start = Now();
    const bool sawCrash = server->Ask(Request(crashing.Paths()[0]), lines, kAnswerMs) == EAskEnd::kCrashed;
    const heliodrum::SServerEnd end = server->WaitForEnd(kAnswerMs);
    const double dumpTime = Now() - start;
    if (!sawCrash || !end.exited || end.exitCode != 9 || end.dump.empty()) ++g_failures;
    // what every crash costs beside its dump: the server that replaces it
    start = Now();
    std::unique_ptr<CServerSlot> fresh = StartServer();
    const double startTime = Now() - start;
    StopServer(fresh);
    // the same start while a crashed server writes its dump, as a replacement
    // starts in the pool: under Wine both go through the Wine server's one
    // thread, where the dump's walk of the module list (over a thousand round
    // trips) delays each of the start's own
    std::unique_ptr<CServerSlot> crashingServer = StartServer(dumps + L"\\beside");
    lines.clear();
    crashingServer->Send(Request(crashing.Paths()[1]));
    if (crashingServer->Collect(lines, GetTickCount64() + kAnswerMs) != EAskEnd::kCrashed) ++g_failures;
    start = Now();
    fresh = StartServer();
    const double besideDumpTime = Now() - start;
    crashingServer->WaitForEnd(kAnswerMs);
    StopServer(fresh);

    size_t crashed = 0;
    const double goodOnly = PoolRun({good.Folder()}, 1, dumps, &crashed);
    const double withCrashes = PoolRun({good.Folder(), crashing.Folder()}, 1, dumps, &crashed);
    if (crashed != 3) ++g_failures;
    const double extra = withCrashes - goodOnly;
    // what three crashes cannot avoid: a replacement server's start each, and
    // the last dump, which the scan's end waits for
    const double unavoidable = 3 * startTime + dumpTime;
    wchar_t display[64] = L"";
    const bool hasDisplay = GetEnvironmentVariableW(L"DISPLAY", display, 64) > 0;
    std::printf("(h) %s %s: 7 good modules %.2f s, with 3 crashing %.2f s (%zu dumps); one dump %.2f s, one server "
                "start %.2f s (%.2f s beside a dump); the crashes add %.2f s = %.2f server starts, %.2f dump times; "
                "against 3 starts and one dump %.2fx (goal <= 1); against 3 starts beside a dump and one dump %.2fx\n",
                kArch, hasDisplay ? "with a display" : "without a display", goodOnly, withCrashes, crashed, dumpTime,
                startTime, besideDumpTime, extra, extra / startTime, extra / dumpTime, extra / unavoidable,
                extra / (3 * besideDumpTime + dumpTime));
    RemoveTree(dumps);
}

// (i) 4 good modules and 4 that hang against the 4 good alone, one server at
// a time, with a 5-s timeout: hung requests wait out their timeouts side by
// side, not one after the other
void HangsAgainstGood() {
    const double timeout = 5;
    CCopies good(Plugin(L"plain_effect"), 4, L"-igood");
    CCopies hanging(Plugin(L"entry_hangs"), 4, L"-ihang");
    const std::wstring dumps = good.Folder() + L"-dumps";
    CreateDirectoryW(dumps.c_str(), nullptr);
    size_t timedOut = 0;
    const double goodOnly = PoolRun({good.Folder()}, 1, dumps, nullptr, timeout);
    const double withHangs = PoolRun({good.Folder(), hanging.Folder()}, 1, dumps, nullptr, timeout, &timedOut);
    if (timedOut != 4) ++g_failures;
    std::printf("(i) %s 4 good modules %.2f s, with 4 hanging %.2f s (%zu timeouts of %.0f s); the hangs add %.2f s, "
                "%.2f timeouts (goal <= 2; one after the other they add 4)\n",
                kArch, goodOnly, withHangs, timedOut, timeout, withHangs - goodOnly, (withHangs - goodOnly) / timeout);
    RemoveTree(dumps);
}

// (j) 1,000 well-behaved modules against 100, through the pool with as many
// servers as processors: linear, and modules per second; the floor beside it
// is the same probes in this process, their lines going nowhere
void ThousandModules(bool all) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const unsigned jobs = system.dwNumberOfProcessors ? system.dwNumberOfProcessors : 1;
    const size_t many = Count(1000, 200, all), few = many / 10;
    CCopies manyCopies(Plugin(L"plain_effect"), many, L"-jmany");
    CCopies fewCopies(Plugin(L"plain_effect"), few, L"-jfew");
    const std::wstring dumps = manyCopies.Folder() + L"-dumps";
    CreateDirectoryW(dumps.c_str(), nullptr);
    const double fewSeconds = PoolRun({fewCopies.Folder()}, jobs, dumps);
    const double manySeconds = PoolRun({manyCopies.Folder()}, jobs, dumps);
    RemoveTree(dumps);

    CScopedFileHandle nothing(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    g_outputHandle = nothing.Get();
    const double start = Now();
    for (const std::wstring& path : fewCopies.Paths()) HandleScanCommand(Utf8ToWide(Request(path).c_str()));
    const double inProcess = (Now() - start) / static_cast<double>(few);
    g_outputHandle = nullptr;
    std::printf("(j) %s %zu modules %.2f s, %zu modules %.2f s with %u servers at most: %.2fx the time for %.0fx the "
                "modules (linear: 1.0x per 1x); %.0f modules/s (goal >= 200 on x64); floor in this process %.0f "
                "modules/s\n",
                kArch, few, fewSeconds, many, manySeconds, jobs, manySeconds / fewSeconds,
                static_cast<double>(many) / static_cast<double>(few), static_cast<double>(many) / manySeconds,
                1.0 / inProcess);
}

// (g) how long a server takes to end once its request pipe closes, the median
// of five, each after one request. Printed for the display this run has (or
// none): tests/end_to_end/server_stop_check.sh runs it with and without one.
void ServerStop() {
    std::vector<double> stops;
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<CServerSlot> server = StartServer();
        Ask(*server, Request(Plugin(L"plain_effect")));
        const double start = Now();
        server->Stop(kAnswerMs);
        stops.push_back(Now() - start);
    }
    std::sort(stops.begin(), stops.end());
    wchar_t display[64] = L"";
    const bool hasDisplay = GetEnvironmentVariableW(L"DISPLAY", display, 64) > 0;
    std::printf("(g) %s server stop after its request pipe closes: %.1f ms (median of %zu; %s%s)\n", kArch,
                stops[stops.size() / 2] * 1000.0, stops.size(), hasDisplay ? "display " : "no display",
                hasDisplay ? heliodrum::ToUtf8(display).c_str() : "");
}

// One check through `server`; false when it did not pass (a problem, an error).
bool CheckPasses(CServerSlot& server, const std::string& line) {
    std::vector<std::string> lines;
    if (server.Ask(line, lines, kAnswerMs) != EAskEnd::kAnswered) {
        std::fprintf(stderr, "bench: no answer to %s\n", line.c_str());
        std::exit(1);
    }
    const std::string problems = std::string(pipe_protocol::kTagResult) + pipe_protocol::kTagSeparator +
                                 pipe_protocol::kCheckProblemsOpen;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == problems)
            return lines[i + 1] == std::string(pipe_protocol::kTagResult) + pipe_protocol::kTagSeparator +
                                       pipe_protocol::kListClose;
    return false;
}

// (k) a check against its plug-in's scan; 20 checks on two servers against one
void ChecksAgainstScans() {
    const std::string plugin = Request(Plugin(L"check_real_work"));
    const std::string check = pipe_protocol::kCheckPrefix + plugin;
    auto server = StartServer();
    Ask(*server, plugin);  // the module's first load, off the clock
    const size_t scans = 10, checks = 3;
    double start = Now();
    for (size_t i = 0; i < scans; ++i) Ask(*server, plugin);
    const double scan = (Now() - start) / scans;
    start = Now();
    for (size_t i = 0; i < checks; ++i)
        if (!CheckPasses(*server, check)) ++g_failures;
    const double oneCheck = (Now() - start) / checks;
    std::printf("(k) %s check of a real-work plug-in %.0f ms, its scan %.1f ms: a check costs %.0f scans "
                "(about 5 s of audio through every stage, on the check's audio thread, and four instances)\n",
                kArch, oneCheck * 1000.0, scan * 1000.0, oneCheck / scan);

    const size_t count = 20;
    start = Now();
    for (size_t i = 0; i < count; ++i)
        if (!CheckPasses(*server, check)) ++g_failures;
    const double one = Now() - start;
    StopServer(server);
    std::unique_ptr<CServerSlot> servers[2] = {StartServer(), StartServer()};
    start = Now();
    std::thread second([&] {
        for (size_t i = 0; i < count / 2; ++i)
            if (!CheckPasses(*servers[1], check)) ++g_failures;
    });
    for (size_t i = 0; i < count - count / 2; ++i)
        if (!CheckPasses(*servers[0], check)) ++g_failures;
    second.join();
    const double two = Now() - start;
    for (auto& each : servers) StopServer(each);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::printf("(k) %s %zu checks of real-work plug-ins: 1 server %.2f s, 2 servers %.2f s (%lu processors); "
                "ratio %.2fx\n",
                kArch, count, one, two, static_cast<unsigned long>(system.dwNumberOfProcessors), one / two);
}

// (l) what a host's browser asks beside the plug-in, against the same scan
// without it: a VST 2 plug-in of 1,000 programs with the presets prefix
// against plain_effect with it, and a VST3 class with 1,000 preset files in
// its preset folder against the same class with none there.
void BrowseCost() {
    const size_t count = Count(40, 10, false);
    auto server = StartServer();
    const std::string thousand = "presets|" + Request(Plugin(L"programs_thousand"));
    const std::string plain = "presets|" + Request(Plugin(L"plain_effect"));
    Ask(*server, thousand);
    Ask(*server, plain);
    double programs = 0, none = 0;
    for (size_t i = 0; i < count; ++i) {
        double start = Now();
        Ask(*server, thousand);
        programs += Now() - start;
        start = Now();
        Ask(*server, plain);
        none += Now() - start;
    }

    const char* bundleArch = sizeof(void*) == 8 ? "x86_64-win" : "x86-win";
    const std::wstring module = Bin() + L"plugins\\vst3_browse_synth.vst3\\Contents\\" +
                                heliodrum::FromUtf8(bundleArch) + L"\\vst3_browse_synth.vst3";
    const std::string classRequest = heliodrum::RequestLine(module, true, "484442726F77736553796E7400000001");
    wchar_t data[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"ProgramData", data, MAX_PATH);
    const std::wstring vendor = std::wstring(data) + L"\\VST3 Presets\\Heliodrum Browse Tests";
    const std::wstring folder = vendor + L"\\Browse Synth";
    Ask(*server, Request(module));
    Ask(*server, classRequest);
    double bare = 0;
    for (size_t i = 0; i < count; ++i) {
        const double start = Now();
        Ask(*server, classRequest);
        bare += Now() - start;
    }
    CreateDirectoryW((std::wstring(data) + L"\\VST3 Presets").c_str(), nullptr);
    CreateDirectoryW(vendor.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::string preset = "VST3";
    preset.append("\x01\0\0\0", 4);
    preset += "484442726F77736553796E7400000001";
    preset.append("\x30\0\0\0\0\0\0\0", 8);
    preset.append("List\0\0\0\0", 8);
    for (int i = 0; i < 1000; ++i) {
        wchar_t name[64];
        swprintf(name, 64, L"\\Preset %04d.vstpreset", i);
        CScopedFileHandle file(CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        WriteFile(file.Get(), preset.data(), static_cast<DWORD>(preset.size()), &written, nullptr);
    }
    double files = 0;
    for (size_t i = 0; i < count; ++i) {
        const double start = Now();
        Ask(*server, classRequest);
        files += Now() - start;
    }
    RemoveTree(vendor);
    StopServer(server);
    std::printf("(l) %s VST 2 with 1,000 programs %.2f ms, with 1 %.2f ms: %.2fx; VST3 class with 1,000 preset files "
                "%.2f ms, with none %.2f ms: %.2fx\n",
                kArch, programs * 1000 / count, none * 1000 / count, programs / none, files * 1000 / count,
                bare * 1000 / count, files / bare);
}

}  // namespace

int wmain() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring only = L"abcdefghijkl";
    bool all = false;
    for (int i = 1; words && i < count; ++i) {
        const std::wstring word = words[i];
        if (word == L"--only" && i + 1 < count) only = words[++i];
        else if (word == L"--full") all = true;
        else if (word == L"--held-module-only") g_heldModuleOnly = true;
        else if (word == L"--requests" && i + 1 < count) g_memoryRequests = static_cast<size_t>(_wtoi(words[++i]));
        else if (word == L"--processes" && i + 1 < count) g_perPluginOverride = static_cast<size_t>(_wtoi(words[++i]));
    }
    if (words) LocalFree(words);
    // the missing module of (e) must not stop the server on a message box
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // under Wine the Linux root is drive Z:; the load tells how busy the machine was
    if (FILE* load = _wfopen(L"Z:\\proc\\loadavg", L"r")) {
        char text[64] = "";
        if (std::fgets(text, sizeof text, load)) std::printf("load average before the run: %s", text);
        std::fclose(load);
    }
    if (only.find(L'a') != std::wstring::npos) PersistentAgainstPerPlugin(all);
    if (only.find(L'b') != std::wstring::npos) WholeShell();
    if (only.find(L'c') != std::wstring::npos) {
        TwoServersAgainstOne(all);
        SmallFolder();
    }
    if (only.find(L'd') != std::wstring::npos) ServerCost();
    if (only.find(L'e') != std::wstring::npos) MemoryGrowth(all);
    if (only.find(L'f') != std::wstring::npos) Vst3ClassAgainstVst2Plain();
    if (only.find(L'g') != std::wstring::npos) ServerStop();
    if (only.find(L'h') != std::wstring::npos) CrashesAgainstGood();
    if (only.find(L'i') != std::wstring::npos) HangsAgainstGood();
    if (only.find(L'j') != std::wstring::npos) ThousandModules(all);
    if (only.find(L'k') != std::wstring::npos) ChecksAgainstScans();
    if (only.find(L'l') != std::wstring::npos) BrowseCost();
    if (g_failures) std::printf("warning: %zu requests did not describe their plug-in\n", g_failures);
    return 0;
}
