// The minidump reader on the dumps real servers write when a plug-in faults:
// in its entry point on the server's own thread, and on a thread it started.
#include <gtest/gtest.h>
#include <windows.h>

#include "crash/dump_notes.h"
#include "host/crashes/crash_description.h"
#include "host/servers/answer_verdict.h"
#include "host/servers/dump_files.h"
#include "tests/host/started_server.h"

namespace heliodrum_test {
namespace {

// The crash dump the server leaves when `plugin` faults; empty when none.
std::wstring CrashDumpOf(const char* plugin, const std::wstring& folder) {
    auto server = StartWithRequest(plugin, folder);
    if (!server) return L"";
    std::vector<std::string> lines;
    EXPECT_EQ(heliodrum::EAskEnd::kCrashed, server->Collect(lines, GetTickCount64() + kServerWaitMs))
        << "the server ends, no prompt";
    const heliodrum::SServerEnd end = server->WaitForEnd(kServerWaitMs);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(9u, end.exitCode);
    EXPECT_EQ(1u, heliodrum::ListDumpFiles(folder).size());
    return end.dump;
}

// The crash `plugin` leaves, in words; not readable (with the problem) when the
// server left no dump.
heliodrum::SCrashDescription DescribedCrashOf(const char* plugin) {
    CScratchFolder folder;
    const std::wstring path = CrashDumpOf(plugin, folder.Path());
    if (!path.empty()) return heliodrum::DescribeCrashFile(path);
    heliodrum::SCrashDescription none;
    none.problem = "no dump";
    return none;
}

struct SReadDump {
    std::vector<uint8_t> bytes;
    heliodrum::SMinidump dump;
};

void ReadWhole(const std::wstring& path, SReadDump& read) {
    std::string problem;
    ASSERT_TRUE(heliodrum::LoadDumpFile(path, read.bytes, problem)) << problem;
    ASSERT_TRUE(heliodrum::ReadMinidump(read.bytes, read.dump, problem)) << problem;
}

// The crash dump `plugin` leaves, read whole; a fatal failure when there is none.
void ReadCrashDumpOf(const char* plugin, SReadDump& read) {
    CScratchFolder folder;
    const std::wstring path = CrashDumpOf(plugin, folder.Path());
    ASSERT_FALSE(path.empty());
    ReadWhole(path, read);
}

const heliodrum::SDumpModule* ModuleNamed(const heliodrum::SMinidump& dump, const std::string& name) {
    for (const heliodrum::SDumpModule& module : dump.modules)
        if (heliodrum::ModuleFileName(module) == name) return &module;
    return nullptr;
}

// Under qemu a fault in 32-bit code reaches Wine as an illegal instruction;
// x64 reports the access violation itself (a write through null).
void ExpectTheFaultOfWriteThroughNull(const heliodrum::SCrashDescription& crash) {
    if (BuildArch() == "x64") {
        EXPECT_EQ(0xC0000005u, crash.code);
        EXPECT_EQ("access violation writing 0x00000000", crash.kind);
    } else {
        EXPECT_TRUE(crash.kind == "illegal instruction" || crash.kind == "access violation writing 0x00000000")
            << crash.kind;
    }
}

TEST(ServerDump, AFaultInTheEntryPointIsNamedWithItsModuleOnTheMainThread) {
    SReadDump read;
    ReadCrashDumpOf("entry_faults", read);
    if (HasFatalFailure()) return;
    const heliodrum::SMinidump& dump = read.dump;

    // the whole dump reads as the writer laid it out
    EXPECT_EQ(0xA793u, dump.version & 0xFFFF);
    ASSERT_TRUE(dump.hasSystemInfo);
    EXPECT_EQ(BuildArch() == "x64" ? heliodrum::kDumpArchitectureX64 : heliodrum::kDumpArchitectureX86,
              dump.processorArchitecture);
    EXPECT_NE(nullptr, ModuleNamed(dump, "ScanServer-" + BuildArch() + ".exe"));
    EXPECT_NE(nullptr, ModuleNamed(dump, "ntdll.dll"));
    ASSERT_GE(dump.threads.size(), 1u);

    const heliodrum::SCrashDescription crash = heliodrum::DescribeCrash(dump);
    ASSERT_TRUE(crash.readable) << crash.problem;
    ExpectTheFaultOfWriteThroughNull(crash);
    EXPECT_EQ("entry_faults.dll", crash.module);
    const heliodrum::SDumpModule* plugin = ModuleNamed(dump, "entry_faults.dll");
    ASSERT_NE(nullptr, plugin);
    EXPECT_GE(crash.offset, 0x1000u) << "past the headers, in the code";
    EXPECT_LT(crash.offset, plugin->size);
    EXPECT_TRUE(crash.onMainThread);
    EXPECT_EQ(dump.threads.front().id, dump.exception.threadId);
    EXPECT_EQ(crash.kind + " in " + heliodrum::CodePlace(dump, crash.address), crash.text);
    // an ordinary fault: the filter notes neither a stack overflow nor a fast
    // fail, and a fault in the plug-in's own code names no frame below it
    EXPECT_EQ("", dump.comment);
    EXPECT_EQ("", crash.raisedFromModule);

    // the context the exception stream keeps stops at the faulting instruction
    heliodrum::SDumpThread atFault;
    atFault.context = dump.exception.context;
    uint64_t instruction = 0, stack = 0;
    std::string problem;
    ASSERT_TRUE(heliodrum::ThreadRegisters(read.bytes, dump, atFault, instruction, stack, problem)) << problem;
    EXPECT_EQ(crash.address, instruction);
    EXPECT_NE(0u, stack);
    std::printf("entry_faults (%s): %s\n", BuildArch().c_str(), crash.text.c_str());
}

TEST(ServerDump, AFaultOnAThreadOfThePluginSaysSo) {
    const heliodrum::SCrashDescription crash = DescribedCrashOf("entry_thread_faults");
    ASSERT_TRUE(crash.readable) << crash.problem;
    ExpectTheFaultOfWriteThroughNull(crash);
    EXPECT_EQ("entry_thread_faults.dll", crash.module);
    EXPECT_FALSE(crash.onMainThread);
    const std::string suffix = " on a thread the plug-in started";
    ASSERT_GT(crash.text.size(), suffix.size());
    EXPECT_EQ(suffix, crash.text.substr(crash.text.size() - suffix.size())) << crash.text;
    std::printf("entry_thread_faults (%s): %s\n", BuildArch().c_str(), crash.text.c_str());
}

// However the emulator delivers it, a stack overflow is named as one, in the
// plug-in's module; the code the exception carried stays in the details.
TEST(ServerDump, AStackOverflowIsNamedAsOneOnEveryArchitecture) {
    SReadDump read;
    ReadCrashDumpOf("hostile_stack_overflow", read);
    if (HasFatalFailure()) return;
    // the filter saw the stack pointer at the stack's end, whatever the code
    EXPECT_EQ(dump_notes::kStackOverflow, read.dump.comment);
    const heliodrum::SCrashDescription crash = heliodrum::DescribeCrash(read.bytes);
    ASSERT_TRUE(crash.readable) << crash.problem;
    EXPECT_EQ("stack overflow", crash.kind);
    EXPECT_EQ(0u, crash.text.find("stack overflow in hostile_stack_overflow.dll+0x")) << crash.text;
    if (BuildArch() == "x64") {
        EXPECT_EQ(0xC00000FDu, crash.code);
    }
    std::printf("hostile_stack_overflow (%s): %s (code 0x%08X)\n", BuildArch().c_str(), crash.text.c_str(),
                static_cast<unsigned>(crash.code));
}

// A fast fail ends the process at once where the system handles it (Windows,
// the 64-bit Wine, newer x86 emulators): no dump, and the exit code says why.
// Under older x86 emulators it reaches the filter as an illegal instruction
// at the `int 0x29`, which the dump's note names as a fast fail in the
// plug-in's module.
TEST(ServerDump, AFastFailIsNamedWithOrWithoutADump) {
    CScratchFolder folder;
    auto server = StartWithRequest("entry_fast_fails", folder.Path());
    ASSERT_TRUE(server);
    std::vector<std::string> lines;
    EXPECT_EQ(heliodrum::EAskEnd::kCrashed, server->Collect(lines, GetTickCount64() + kServerWaitMs));
    const heliodrum::SServerEnd end = server->WaitForEnd(kServerWaitMs);
    ASSERT_TRUE(end.exited);
    const heliodrum::SCrashDescription crash =
        end.dump.empty() ? heliodrum::SCrashDescription() : heliodrum::DescribeCrashFile(end.dump);
    heliodrum::SPluginEntry entry;
    heliodrum::JudgeCrash(lines, end.exited, end.exitCode, end.dump, crash, entry);
    std::printf("entry_fast_fails (%s): %s\n", BuildArch().c_str(), entry.reason.c_str());
    if (BuildArch() == "x64") {
        EXPECT_TRUE(end.dump.empty());
    }
    if (end.dump.empty()) {
        EXPECT_EQ(0xC0000409u, end.exitCode);
        EXPECT_EQ("the plug-in ended the server process (exit code 0xC0000409: a fast fail or failed security check: "
                  "the plug-in ended the process at once, before any handler could write a dump); no dump was written",
                  entry.reason);
    } else {
        EXPECT_EQ(9u, end.exitCode);
        ASSERT_TRUE(crash.readable) << crash.problem;
        EXPECT_EQ(0u, entry.reason.find("a fast fail (the plug-in ended the process at once) in entry_fast_fails.dll+0x"))
            << entry.reason;
    }
}

// An exception the plug-in raises itself lies in the system's RaiseException;
// the plug-in's own frame below it is named too.
TEST(ServerDump, AnExceptionThePluginRaisesNamesItsOwnFrame) {
    const heliodrum::SCrashDescription crash = DescribedCrashOf("entry_raises_heap_corruption");
    ASSERT_TRUE(crash.readable) << crash.problem;
    EXPECT_EQ(0xC0000374u, crash.code);
    EXPECT_NE("entry_raises_heap_corruption.dll", crash.module) << "the fault lies in a system module";
    EXPECT_EQ("entry_raises_heap_corruption.dll", crash.raisedFromModule) << crash.text;
    EXPECT_GE(crash.raisedFromOffset, 0x1000u) << "past the headers, in the code";
    EXPECT_NE(std::string::npos, crash.text.find("heap corruption in "));
    EXPECT_NE(std::string::npos, crash.text.find(", raised from entry_raises_heap_corruption.dll+0x")) << crash.text;
    std::printf("entry_raises_heap_corruption (%s): %s\n", BuildArch().c_str(), crash.text.c_str());
}

}  // namespace
}  // namespace heliodrum_test
