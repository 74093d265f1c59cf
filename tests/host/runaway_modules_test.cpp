// Modules that would keep a scan from ending, or make it blame the wrong
// plug-in: a shell that never ends its list, a shell whose sub-plug-ins all
// hang or crash, a module that leaves a thread running after it was closed
// and one that leaves a window with a timer, with good modules scanned after
// them on the same server. Each scan must end,
// with every entry saying what its own module did.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/files_and_texts/utf8_text.h"
#include "host/list/plugin_list.h"
#include "host/scanner/scan_command.h"
#include "host/servers/server_process.h"
#include "tests/host/scan_folder.h"

namespace heliodrum_test {
namespace {

using heliodrum::EScanStatus;
using heliodrum::SPluginEntry;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t SubPluginsOf(const std::vector<SPluginEntry>& entries, const std::string& file) {
    size_t count = 0;
    for (const SPluginEntry& entry : entries)
        if (entry.isSubPlugin && Has(entry.path, file)) ++count;
    return count;
}

// One server, so that every module after the one that leaves a thread is
// scanned beside it; a timeout long enough for the endless shell to reach the
// server's limit, which makes the same verdict as being cut off by it.
TEST(RunawayModules, AnEndlessShellAndALeftThreadEndTheScanAndBlameOnlyThemselves) {
    CScanFolder folder;
    folder.Copy("check_thread_after_close", L"a_thread_after_close.dll");
    folder.Copy("plain_effect", L"b_plain.dll");
    folder.Copy("plain_effect", L"c_plain.dll");
    folder.Copy("shell_endless", L"d_shell_endless.dll");
    folder.Copy("entry_leaves_window", L"e_leaves_window.dll");
    folder.Copy("plain_effect", L"f_plain.dll");
    heliodrum::SScanOptions options = folder.Options(1);
    options.timeoutSeconds = 60;
    const ULONGLONG start = GetTickCount64();
    const heliodrum::SScanRun run = heliodrum::RunScan(options);
    const double seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
    ASSERT_EQ(0, run.exitCode);
    // before, the shell's 65,536 sub-plug-ins were asked for one by one: days
    EXPECT_LT(seconds, 600.0) << "a wide margin: the scan's work is well under a minute";
    EXPECT_EQ(6u, run.scanned.size());
    EXPECT_EQ(0u, SubPluginsOf(run.scanned, "d_shell_endless.dll"));

    auto entries = ByName(run.scanned);
    const SPluginEntry& thread = entries["a_thread_after_close.dll"];
    EXPECT_EQ(EScanStatus::kOk, thread.status) << thread.reason;
    ASSERT_EQ(1u, thread.leftBehind.size());
    EXPECT_TRUE(Has(thread.leftBehind[0], "left a thread running after it was closed (started at "))
        << thread.leftBehind[0];
    const SPluginEntry& window = entries["e_leaves_window.dll"];
    EXPECT_EQ(EScanStatus::kOk, window.status) << window.reason;
    EXPECT_EQ(std::vector<std::string>{"left a window open after it was closed (destroyed before its module was freed)"},
              window.leftBehind);
    for (const char* good : {"b_plain.dll", "c_plain.dll", "f_plain.dll"}) {
        EXPECT_EQ(EScanStatus::kOk, entries[good].status) << good << ": " << entries[good].reason;
        EXPECT_TRUE(entries[good].leftBehind.empty()) << good;
    }
    const SPluginEntry& shell = entries["d_shell_endless.dll"];
    EXPECT_EQ(EScanStatus::kFailed, shell.status);
    // the server stops it at 65,536 answers, or, on a machine too busy to get
    // there within the timeout, the timeout does: the same verdict in words
    // that name the seconds (the next test sees to that one)
    EXPECT_TRUE(Has(shell.reason, " without ending its list: it was stopped there")) << shell.reason;
    EXPECT_TRUE(Has(shell.reason, "its shell named ")) << shell.reason;
    EXPECT_TRUE(shell.report.shells.empty()) << "none of an endless list is kept";
}

// A thread the census cannot catch in time (its shell is held for its
// sub-plug-ins, so it is found only as the next module's request frees it)
// faults in the next module's time: that module is asked again on a fresh
// server and keeps its own answer.
TEST(RunawayModules, ACrashOnAnotherModulesThreadIsNotListedOnTheModuleScanned) {
    CScanFolder folder;
    const std::wstring bench = heliodrum::ExecutableFolder() + L"bench-plugins\\";
    ASSERT_TRUE(CopyFileW((bench + L"shell_thread_waits.dll").c_str(),
                          (folder.Plugins() + L"\\a_shell_thread_waits.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((bench + L"next_module_wakes_thread.dll").c_str(),
                          (folder.Plugins() + L"\\b_wakes_thread.dll").c_str(), FALSE));
    const heliodrum::SScanRun run = heliodrum::RunScan(folder.Options(1));
    auto entries = ByName(run.scanned);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(EScanStatus::kOk, entries["a_shell_thread_waits.dll"].status);
    EXPECT_EQ(EScanStatus::kOk, entries["a_shell_thread_waits.dll>00000051"].status);
    const SPluginEntry& woke = entries["b_wakes_thread.dll"];
    EXPECT_EQ(EScanStatus::kOk, woke.status) << woke.reason;
    EXPECT_TRUE(woke.dump.empty());
    bool told = false;
    for (const std::string& line : woke.info)
        told |= Has(line, "asked again on a fresh server: the first one crashed on another thread, outside this "
                          "module (") &&
                Has(line, " in a_shell_thread_waits.dll+0x");
    EXPECT_TRUE(told) << "its entry says why it was asked again, naming the module at fault";
}

// The rule for a shell cut off by the timeout, whichever comes first on a
// given machine: the same status and words, with the seconds.
TEST(RunawayModules, AnEndlessShellCutOffByItsTimeoutFailsAlike) {
    CScanFolder folder;
    folder.Copy("shell_endless", L"shell_endless.dll");
    heliodrum::SScanOptions options = folder.Options(1);
    options.timeoutSeconds = 1;  // far from the 65,536 answers, even natively
    const heliodrum::SScanRun run = heliodrum::RunScan(options);
    ASSERT_EQ(1u, run.scanned.size());
    const SPluginEntry& shell = run.scanned[0];
    EXPECT_EQ(EScanStatus::kFailed, shell.status) << shell.reason;
    EXPECT_TRUE(Has(shell.reason, " sub-plug-ins in 1 s without ending its list: it was stopped there"))
        << shell.reason;
    EXPECT_TRUE(shell.hang.is_object()) << "where it was cut off is kept";
}

// Three in a row hang or crash: the other five are not asked for, and a
// later scan asks for them only when failures are to be tried again.
TEST(RunawayModules, AShellWhoseSubPluginsFailAlikeIsNotAskedForTheRest) {
    CScanFolder folder;
    const std::wstring failing = heliodrum::ExecutableFolder() + L"bench-plugins\\shell_failing_subs.dll";
    ASSERT_TRUE(CopyFileW(failing.c_str(), (folder.Plugins() + L"\\shell_failing_subs.dll").c_str(), FALSE));
    heliodrum::SScanOptions options = folder.Options(1);
    options.timeoutSeconds = 3;
    const heliodrum::SScanRun run = heliodrum::RunScan(options);
    auto entries = ByName(run.scanned);
    ASSERT_EQ(9u, entries.size());
    EXPECT_EQ(EScanStatus::kOk, entries["shell_failing_subs.dll"].status);
    EXPECT_EQ(EScanStatus::kTimeout, entries["shell_failing_subs.dll>00000001"].status);
    EXPECT_EQ(EScanStatus::kCrashed, entries["shell_failing_subs.dll>00000002"].status);
    EXPECT_EQ(EScanStatus::kTimeout, entries["shell_failing_subs.dll>00000003"].status);
    for (const char* id : {"00000004", "00000005", "00000006", "00000007", "00000008"}) {
        const SPluginEntry& rest = entries[std::string("shell_failing_subs.dll>") + id];
        EXPECT_EQ(EScanStatus::kSkipped, rest.status) << id;
        EXPECT_TRUE(Has(rest.reason, "not scanned: 3 sub-plug-ins of the same module in a row timed out or crashed"))
            << rest.reason;
        EXPECT_NE("", rest.subName) << "the name its shell gave is kept";
    }

    heliodrum::SScanRun again = heliodrum::RunScan(options);
    EXPECT_EQ(0u, again.facts.servers) << "a module with entries not scanned stays as it was";
    options.retryFailed = true;
    again = heliodrum::RunScan(options);
    EXPECT_EQ(9u, again.scanned.size()) << "--retry-failed asks for the whole module again";
}

}  // namespace
}  // namespace heliodrum_test
