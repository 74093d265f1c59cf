// The scanner against real servers of this build's architecture and the test
// plug-ins: a folder with every kind of plug-in, then a re-run that finds
// nothing changed (what a re-run scans again is the re-scan plan's, tested on
// its own); a stop inside a shell; the pool's servers staying up between
// requests; servers that cannot be started.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>

#include "host/list/plugin_list.h"
#include "host/scanner/scan_command.h"
#include "host/servers/server_process.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/host/scan_folder.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::EScanStatus;
using heliodrum::SPluginEntry;

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& candidate : lines)
        if (candidate == line) return true;
    return false;
}

std::vector<std::string> Names(const std::vector<SPluginEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& named : ByName(entries)) names.push_back(named.first);
    return names;
}

// The crash is named from the dump: its kind, then the module and offset.
void ExpectCrash(const SPluginEntry& entry, const char* what, const std::string& module, const char* thread) {
    EXPECT_EQ(EScanStatus::kCrashed, entry.status) << what << ": " << entry.reason;
    EXPECT_NE(std::string::npos, entry.reason.find(" in " + module + "+0x")) << what << ": " << entry.reason;
    ASSERT_TRUE(entry.crash.is_object()) << what;
    EXPECT_EQ(module, entry.crash.value("module", "")) << what;
    EXPECT_EQ(thread, entry.crash.value("thread", "")) << what;
    ASSERT_FALSE(entry.dump.empty()) << what;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(heliodrum::FromUtf8(entry.dump).c_str())) << entry.dump;
}

TEST(ScanEndToEnd, AListInAFolderThatIsNotThereIsRefusedBeforeAnyModuleIsScanned) {
    CScanFolder folder;
    folder.Copy("plain_effect", L"plain_effect.dll");
    heliodrum::SScanOptions options = folder.Options();
    const std::wstring missing = options.listPath.substr(0, options.listPath.find_last_of(L'\\')) + L"\\missing";
    options.listPath = missing + L"\\list.json";
    const heliodrum::SScanRun run = heliodrum::RunScan(options);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(run.scanned.empty()) << "the scan's work would have been lost";
    EXPECT_EQ(0u, run.facts.servers);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(missing.c_str())) << "no folder made up for a mistyped path";
}

TEST(ScanEndToEnd, AListAnotherProgramHoldsIsNeitherMovedAsideNorSaidToBe) {
    CScanFolder folder;
    heliodrum::SScanOptions options = folder.Options();
    options.folders = {folder.Plugins()};  // nothing in it: no server is needed
    const std::string old = "{\"version\": 2, \"entries\": []}";
    HANDLE held = CreateFileW(options.listPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    DWORD written = 0;
    WriteFile(held, old.data(), static_cast<DWORD>(old.size()), &written, nullptr);
    std::vector<std::string> warnings;
    heliodrum::SScanHooks hooks;
    hooks.event = [&](const nlohmann::json& event) {
        if (event.value("type", "") == "warning") warnings.push_back(event.value("text", ""));
    };
    const heliodrum::SScanRun run = heliodrum::RunScan(options, hooks);
    CloseHandle(held);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((options.listPath + L".unreadable").c_str()));
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(std::string::npos, warnings.front().find("it was moved to")) << warnings.front();
    EXPECT_NE(std::string::npos, warnings.front().find("nor moved aside")) << warnings.front();
    EXPECT_EQ(1, run.exitCode) << "the held list cannot be replaced either";
}

TEST(ScanEndToEnd, EveryModuleAndSubPluginGetsAStatusAndAReRunAsksNoServer) {
    CScanFolder folder;
    folder.Copy("plain_effect", L"plain_effect.dll");
    folder.Copy("shell", L"shell.dll");
    folder.Copy("entry_hangs", L"entry_hangs.dll");
    folder.Copy("entry_faults", L"entry_faults.dll");
    folder.Copy("entry_thread_faults", L"more\\entry_thread_faults.dll");
    folder.Copy("bad_magic", L"more\\bad_magic.dll");
    folder.Copy("shell_bad_subs", L"more\\shell_bad_subs.dll");
    HANDLE text = CreateFileW((folder.Plugins() + L"\\notes.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    DWORD written = 0;
    WriteFile(text, "not a module at all, just some notes", 36, &written, nullptr);
    CloseHandle(text);

    heliodrum::SScanRun run = heliodrum::RunScan(folder.Options());
    ASSERT_EQ(0, run.exitCode);
    auto entries = ByName(run.list);
    EXPECT_EQ((std::vector<std::string>{"bad_magic.dll", "entry_faults.dll", "entry_hangs.dll", "entry_thread_faults.dll",
                                        "notes.dll", "plain_effect.dll", "shell.dll", "shell.dll>00000011",
                                        "shell.dll>00000022", "shell.dll>0000002A", "shell_bad_subs.dll",
                                        "shell_bad_subs.dll>00000011", "shell_bad_subs.dll>00000022",
                                        "shell_bad_subs.dll>00000033", "shell_bad_subs.dll>00000044"}),
              Names(run.list))
        << "every module and every sub-plug-in, nothing lost";

    const SPluginEntry& plain = entries["plain_effect.dll"];
    EXPECT_EQ(EScanStatus::kOk, plain.status) << plain.reason;
    EXPECT_EQ(BuildArch(), plain.architecture);
    EXPECT_EQ(BuildArch(), plain.report.platform);
    EXPECT_GT(plain.size, 0u);

    // the shell is loaded once; each sub-plug-in is asked for on the same
    // server, which reuses the module and answers the sub-plug-in's id
    const SPluginEntry& shell = entries["shell.dll"];
    EXPECT_EQ(EScanStatus::kOk, shell.status);
    EXPECT_TRUE(Holds(shell.info, "Loading library..."));
    EXPECT_TRUE(Holds(shell.info, "Keeping shell library loaded for now..."));
    const std::pair<const char*, const char*> subs[] = {
        {"shell.dll>00000011", "Shell Alpha"}, {"shell.dll>00000022", "Shell Beta"}, {"shell.dll>0000002A", "Shell Gamma"}};
    for (const auto& sub : subs) {
        const SPluginEntry& entry = entries[sub.first];
        EXPECT_EQ(EScanStatus::kOk, entry.status) << sub.first << ": " << entry.reason;
        EXPECT_EQ(sub.second, entry.subName);
        EXPECT_EQ("Shell " + std::string(sub.first).substr(10), entry.report.name) << "the id the plug-in was given";
        EXPECT_TRUE(Holds(entry.info, "Re-using previous library instance...")) << sub.first;
        EXPECT_FALSE(Holds(entry.info, "Loading library...")) << sub.first;
    }

    const SPluginEntry& hangs = entries["entry_hangs.dll"];
    EXPECT_EQ(EScanStatus::kTimeout, hangs.status) << hangs.reason;
    // looked at before it was ended: no window, the place it waits in
    EXPECT_EQ(0u, hangs.reason.find("no answer within 5 s: the server waits in entry_hangs.dll+0x")) << hangs.reason;
    EXPECT_TRUE(hangs.windows.is_null());
    ASSERT_TRUE(hangs.hang.is_object());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW(heliodrum::FromUtf8(hangs.hang.value("dump", "")).c_str())) << hangs.hang.dump();
    EXPECT_GE(hangs.seconds, kScanTimeoutSeconds - 0.1);
    EXPECT_TRUE(Holds(hangs.info, "Calling entry point...")) << "the progress before the hang is kept";
    ExpectCrash(entries["entry_faults.dll"], "entry point fault", "entry_faults.dll", "main");
    ExpectCrash(entries["entry_thread_faults.dll"], "a plug-in thread's fault", "entry_thread_faults.dll", "plug-in");
    EXPECT_EQ(EScanStatus::kFailed, entries["bad_magic.dll"].status);
    EXPECT_FALSE(entries["bad_magic.dll"].reason.empty());
    EXPECT_EQ(EScanStatus::kUnsupported, entries["notes.dll"].status);
    EXPECT_EQ("not a Windows module (no MZ header)", entries["notes.dll"].reason);
    EXPECT_EQ("", entries["notes.dll"].architecture);

    // one sub-plug-in crashes its server and the next hangs one: fresh servers
    // load the shell again by its own path and the rest go on as before
    EXPECT_EQ(EScanStatus::kOk, entries["shell_bad_subs.dll"].status);
    EXPECT_EQ(EScanStatus::kOk, entries["shell_bad_subs.dll>00000011"].status);
    ExpectCrash(entries["shell_bad_subs.dll>00000022"], "a sub-plug-in's fault", "shell_bad_subs.dll", "main");
    EXPECT_EQ(EScanStatus::kTimeout, entries["shell_bad_subs.dll>00000033"].status);
    const SPluginEntry& last = entries["shell_bad_subs.dll>00000044"];
    EXPECT_EQ(EScanStatus::kOk, last.status) << last.reason;
    EXPECT_EQ("Two\nLines", last.subName);
    EXPECT_EQ("Sub 00000044", last.report.name);
    EXPECT_TRUE(Holds(last.info, "Re-using previous library instance..."));

    // what is on disk is what the run returned, as valid JSON
    std::vector<SPluginEntry> loaded;
    size_t skipped = 0;
    std::string problem;
    const std::wstring listPath = folder.Options().listPath;
    ASSERT_TRUE(heliodrum::LoadList(listPath, loaded, skipped, problem)) << problem;
    EXPECT_EQ(0u, skipped);
    EXPECT_EQ(heliodrum::ListToJsonText(run.list), heliodrum::ListToJsonText(loaded));

    // again: nothing changed, so no server is asked anything
    run = heliodrum::RunScan(folder.Options());
    EXPECT_EQ(std::vector<std::string>{"notes.dll"}, Names(run.scanned)) << "only the file no server reads";
    EXPECT_EQ(7u, run.facts.kept);
    EXPECT_EQ(4u, run.facts.blacklisted) << "the hang, both crashes and the shell with bad sub-plug-ins";
    EXPECT_EQ(0u, run.facts.servers);
    EXPECT_EQ(15u, run.list.size());
}

// A host's stop while a shell's sub-plug-ins are being asked: the list keeps
// what was finished before and nothing of the shell, never a shell with only
// some of its sub-plug-ins; the next scan asks for all of it.
TEST(ScanEndToEnd, AStopInsideAShellSavesNoneOfItAndTheNextScanScansItWhole) {
    CScanFolder folder;
    folder.Copy("plain_effect", L"a_plain.dll");
    // 500 sub-plug-ins: the stop is seen long before the last one is asked
    const std::wstring many = heliodrum::ExecutableFolder() + L"bench-plugins\\shell_many.dll";
    ASSERT_TRUE(CopyFileW(many.c_str(), (folder.Plugins() + L"\\shell_many.dll").c_str(), FALSE)) << GetLastError();

    std::atomic<bool> stop{false};
    std::vector<nlohmann::json> events;  // the hook is called one event at a time
    heliodrum::SScanHooks hooks;
    hooks.stop = &stop;
    hooks.event = [&](const nlohmann::json& event) {
        events.push_back(event);
        if (event.value("type", "") == "request-started" && event["subId"].is_string()) stop = true;
    };
    // one server: the plain module is scanned first, then the shell
    const heliodrum::SScanRun stopped = heliodrum::RunScan(folder.Options(1), hooks);
    ASSERT_EQ(0, stopped.exitCode);
    ASSERT_TRUE(stop) << "no sub-plug-in was asked for";
    ASSERT_FALSE(events.empty());
    const nlohmann::json& end = events.back();
    ASSERT_EQ("scan-ended", end.value("type", "")) << end.dump();
    EXPECT_TRUE(end.value("stopped", false)) << end.dump();
    EXPECT_GE(end.value("modulesCutShort", 0), 1) << end.dump();
    EXPECT_EQ(1, end.value("modulesSaved", 0)) << end.dump();
    size_t toldOfTheShell = 0;
    for (const nlohmann::json& event : events)
        if (event.value("type", "") == "entry-finished" &&
            event["entry"].value("path", "").find("shell_many.dll") != std::string::npos)
            ++toldOfTheShell;
    EXPECT_GE(toldOfTheShell, 2u) << "the shell and a sub-plug-in were finished before the stop took hold";

    std::vector<SPluginEntry> saved;
    size_t skipped = 0;
    std::string problem;
    ASSERT_TRUE(heliodrum::LoadList(folder.Options().listPath, saved, skipped, problem)) << problem;
    EXPECT_EQ(std::vector<std::string>{"a_plain.dll"}, Names(saved))
        << "what was finished is kept, nothing of the shell that was cut short";
    EXPECT_EQ(end.value("listEntries", 0u), saved.size());

    // no stop: the whole shell, the plain module kept as it was
    const heliodrum::SScanRun next = heliodrum::RunScan(folder.Options(1));
    ASSERT_EQ(0, next.exitCode);
    EXPECT_FALSE(next.facts.stopped);
    EXPECT_EQ(1u, next.facts.kept);
    size_t shellModules = 0, subPlugins = 0;
    for (const SPluginEntry& entry : next.list) {
        if (entry.path.find("shell_many.dll") == std::string::npos) continue;
        EXPECT_EQ(EScanStatus::kOk, entry.status) << entry.subId << ": " << entry.reason;
        ++(entry.isSubPlugin ? subPlugins : shellModules);
    }
    EXPECT_EQ(1u, shellModules);
    EXPECT_EQ(500u, subPlugins);
    EXPECT_EQ(502u, next.list.size());
}

TEST(ScanEndToEnd, ASmallFolderIsScannedByOneServerThatAnswersEveryRequest) {
    CScanFolder folder;
    const wchar_t* const copies[] = {L"a.dll", L"b.dll", L"c.dll", L"d.dll", L"e.dll", L"f.dll", L"g.dll"};
    for (const wchar_t* copy : copies) folder.Copy("plain_effect", copy);
    const heliodrum::SScanRun run = heliodrum::RunScan(folder.Options(3));
    ASSERT_EQ(7u, run.list.size());
    for (const SPluginEntry& entry : run.list) EXPECT_EQ(EScanStatus::kOk, entry.status) << entry.path << entry.reason;
    EXPECT_EQ(1u, run.facts.servers) << "seven small modules do not pay for a second server's start; none replaced";
}

// One after the other, four hung requests take at least four timeouts; a
// worker that hands a slow request to the background and goes on lets them
// wait out their timeouts side by side.
TEST(ScanEndToEnd, HungModulesWaitOutTheirTimeoutsSideBySide) {
    CScanFolder folder;
    const wchar_t* const hanging[] = {L"a_hangs.dll", L"b_hangs.dll", L"c_hangs.dll", L"d_hangs.dll"};
    for (const wchar_t* name : hanging) folder.Copy("entry_hangs", name);
    const wchar_t* const good[] = {L"e.dll", L"f.dll", L"g.dll", L"h.dll"};
    for (const wchar_t* name : good) folder.Copy("plain_effect", name);
    heliodrum::SScanOptions options = folder.Options(1);
    options.timeoutSeconds = 6;
    size_t handedOn = 0;
    heliodrum::SScanHooks hooks;
    hooks.event = [&](const nlohmann::json& event) {
        handedOn += event.value("type", "") == "server-retired" && event.value("why", "") == "slow";
    };
    const ULONGLONG start = GetTickCount64();
    const heliodrum::SScanRun run = heliodrum::RunScan(options, hooks);
    const double seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;

    ASSERT_EQ(8u, run.list.size());
    for (const SPluginEntry& entry : run.list) {
        const bool hangs = entry.path.find("_hangs") != std::string::npos;
        EXPECT_EQ(hangs ? EScanStatus::kTimeout : EScanStatus::kOk, entry.status) << entry.path << ": " << entry.reason;
        if (hangs) {
            EXPECT_EQ(0u, entry.reason.find("no answer within 6 s")) << "the timeout keeps its meaning: " << entry.reason;
            EXPECT_GE(entry.seconds, 5.9);
        }
    }
    EXPECT_GE(handedOn, 3u) << "each hang but perhaps the last is waited for in the background";
    EXPECT_LT(seconds, 4 * options.timeoutSeconds) << "the four timeouts ran one after the other";
}

TEST(ScanEndToEnd, APluginThatForgesAnswersDecidesNoOtherRecord) {
    CScanFolder folder;
    folder.Copy("forges_answers", L"a_forges.dll");
    const wchar_t* const followers[] = {L"b.dll", L"c.dll", L"d.dll", L"e.dll"};
    for (const wchar_t* follower : followers) folder.Copy("plain_effect", follower);
    const heliodrum::SScanRun run = heliodrum::RunScan(folder.Options(1));
    ASSERT_EQ(5u, run.list.size());
    for (const SPluginEntry& entry : run.list) {
        if (entry.path.find("a_forges") != std::string::npos) continue;
        EXPECT_EQ(EScanStatus::kOk, entry.status) << entry.path << ": " << entry.reason;
        EXPECT_EQ("plain_effect", entry.report.name) << entry.path;
    }
}

TEST(ScanEndToEnd, TwoCrashesOfOneWorkerKeepTwoDumps) {
    CScanFolder folder;
    folder.Copy("entry_faults", L"a.dll");
    folder.Copy("entry_faults", L"b.dll");
    const heliodrum::SScanRun run = heliodrum::RunScan(folder.Options(1));
    ASSERT_EQ(2u, run.list.size());
    ExpectCrash(run.list[0], "the first crash", "a.dll", "main");
    ExpectCrash(run.list[1], "the second crash", "b.dll", "main");
    EXPECT_NE(run.list[0].dump, run.list[1].dump) << "each crash names its own dump";
}

// A plug-in that touches 8 GiB as it loads is ended within about a second of
// passing the limit, long before its timeout, and its entry says why; the
// other module of the folder is not touched.
TEST(ScanEndToEnd, AServerPastItsMemoryLimitIsEndedAndItsPluginSaysWhy) {
    CScanFolder folder;
    folder.Copy("plain_effect", L"plain_effect.dll");
    const std::wstring eater = heliodrum::ExecutableFolder() + L"bench-plugins\\entry_eats_memory.dll";
    ASSERT_TRUE(CopyFileW(eater.c_str(), (folder.Plugins() + L"\\entry_eats_memory.dll").c_str(), FALSE));
    heliodrum::SScanOptions options = folder.Options(1);
    options.memoryLimitMiB = 1024;
    options.timeoutSeconds = 300;  // the limit, not the timeout, must end it
    const heliodrum::SScanRun run = heliodrum::RunScan(options);
    const auto named = ByName(run.scanned);
    ASSERT_EQ(1u, named.count("entry_eats_memory.dll"));
    const SPluginEntry& eaten = named.at("entry_eats_memory.dll");
    EXPECT_EQ(EScanStatus::kTimeout, eaten.status);
    EXPECT_EQ(0u, eaten.reason.find("used more than 1024 MiB while loading; the server was ended")) << eaten.reason;
    EXPECT_LT(eaten.seconds, options.timeoutSeconds / 4) << eaten.reason;
    ASSERT_EQ(1u, named.count("plain_effect.dll"));
    EXPECT_EQ(EScanStatus::kOk, named.at("plain_effect.dll").status);
}

TEST(ScanEndToEnd, AServerThatCannotStartFailsItsModulesAndTheScanStillEndsAndTheNextAsksAgain) {
    CScanFolder folder;
    folder.Copy("plain_effect", L"a.dll");
    folder.Copy("plain_effect", L"b.dll");
    heliodrum::SScanOptions options = folder.Options();
    options.serverX86 = options.serverX64 = folder.Plugins() + L"\\no-such-server.exe";
    const heliodrum::SScanRun run = heliodrum::RunScan(options);
    EXPECT_EQ(0, run.exitCode) << "the list is still written";
    ASSERT_EQ(2u, run.list.size());
    for (const SPluginEntry& entry : run.list) {
        EXPECT_EQ(EScanStatus::kError, entry.status);
        EXPECT_NE(std::string::npos, entry.reason.find("could not be started")) << entry.reason;
    }

    // no fault of the plug-ins': the next scan, with servers that start, asks
    // for them again
    const heliodrum::SScanRun again = heliodrum::RunScan(folder.Options());
    ASSERT_EQ(2u, again.scanned.size()) << "unchanged modules whose servers never started are scanned again";
    for (const SPluginEntry& entry : again.list) EXPECT_EQ(EScanStatus::kOk, entry.status) << entry.reason;
}

}  // namespace
}  // namespace heliodrum_test
