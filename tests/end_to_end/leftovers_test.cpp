// What a module starts or breaks while the loader runs its start-up and
// farewell code, and what it leaves running: each ends with the module, in
// words, and the server goes on (or ends as after any crash).
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "host/crashes/crash_description.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/servers/dump_files.h"
#include "tests/end_to_end/plugin_names.h"
#include "tests/end_to_end/server_session.h"

namespace heliodrum_test {
namespace {

bool HasLineStartingWith(const std::vector<std::string>& answer, const std::string& start,
                         const std::string& holding = "") {
    for (const std::string& line : answer)
        if (line.compare(0, start.size(), start) == 0 && line.find(holding) != std::string::npos) return true;
    return false;
}

size_t CountLines(const std::vector<std::string>& answer, const std::string& wanted) {
    size_t count = 0;
    for (const std::string& line : answer) count += line == wanted ? 1 : 0;
    return count;
}

// Processes of that file name anywhere on the machine (the Wine session).
size_t RunningNamed(const wchar_t* name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    size_t count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += lstrcmpiW(entry.szExeFile, name) == 0 ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

std::string Path(const char* plugin) { return heliodrum::ToUtf8(TestPluginPath(plugin)); }

TEST(Leftovers, AFaultInStartUpCodeIsACrashOfThatModuleWithItsPlace) {
    CScratchFolder dumps;
    CServerSession server(dumps.Path());
    server.Send(Path("startup_faults") + "\n");
    std::vector<std::string> answer;
    EXPECT_EQ(heliodrum::EAnswerEnd::kClosed, server.Read(answer));
    // a write through null is an access violation, or an illegal instruction
    // under the 32-bit emulator
    EXPECT_TRUE(HasLineStartingWith(answer, "warn:Its start-up code (DllMain) faulted: ", " at startup_faults.dll+0x"))
        << ::testing::PrintToString(answer);
    EXPECT_EQ(9u, server.WaitForEnd());
    const auto files = heliodrum::ListDumpFiles(dumps.Path());
    ASSERT_EQ(1u, files.size());
    const heliodrum::SCrashDescription crash = heliodrum::DescribeCrashFile(*files.begin());
    ASSERT_TRUE(crash.readable) << crash.problem;
    EXPECT_TRUE(crash.inStartupCode);
    EXPECT_EQ("startup_faults.dll", crash.module);
    EXPECT_NE(0u, crash.offset);
    EXPECT_NE(std::string::npos, crash.text.find("in startup_faults.dll+0x")) << crash.text;
    EXPECT_NE(std::string::npos, crash.text.find("in its start-up code (DllMain)")) << crash.text;
}

TEST(Leftovers, AFaultInFarewellCodeIsSaidAndTheServerGoesOn) {
    CServerSession server;
    const std::vector<std::string> answer = server.Ask(Path("unload_faults"));
    EXPECT_TRUE(HasLineStartingWith(answer, "warn:Its farewell code (DllMain) faulted as it was freed: ",
                                    " at unload_faults.dll+0x"))
        << ::testing::PrintToString(answer);
    EXPECT_EQ("Start-up Misbehaves", Field(answer, "name"));
    EXPECT_EQ("Plain Product", Field(server.Ask(Path("plain_effect")), "product"));
}

struct SProgramCase {
    const char* plugin;
    size_t programs;
};

TEST(Leftovers, ProgramsAModuleStartsAreNamedAndEndedWithIt) {
    std::vector<SProgramCase> cases = {{"starts_program", 1}, {"starts_stubborn_program", 1}};
    // a hundred process starts take minutes under the 32-bit emulator
    if (sizeof(void*) == 8) cases.push_back({"starts_many_programs", 100});
    CServerSession server;
    for (const SProgramCase& c : cases) {
        const std::vector<std::string> answer = server.Ask(Path(c.plugin));
        const size_t named = c.programs < 32 ? c.programs : 32;
        EXPECT_EQ(named, CountLines(answer, "warn:Started a program: stray_program.exe")) << c.plugin;
        // each of them at least: a program may start a helper of its own
        std::string endedLine;
        for (const std::string& line : answer)
            if (line.rfind("info:Ended the programs the library started: ", 0) == 0) endedLine = line;
        ASSERT_FALSE(endedLine.empty()) << c.plugin;
        EXPECT_LE(c.programs, std::stoul(endedLine.substr(endedLine.rfind(' ') + 1))) << c.plugin << ": " << endedLine;
        EXPECT_EQ(0u, RunningNamed(L"stray_program.exe")) << c.plugin;
    }
    EXPECT_EQ("Plain Product", Field(server.Ask(Path("plain_effect")), "product"));
}

TEST(Leftovers, WindowsOnAModulesOwnThreadsAreClosedBeforeItGoes) {
    CServerSession server;
    EXPECT_EQ(1u, CountLines(server.Ask(Path("thread_window")), "warn:Windows its own threads left open, now closed: 1"));
    // a thousand windows take long to make under the 32-bit emulator
    if (sizeof(void*) == 8) {
        EXPECT_EQ(1u, CountLines(server.Ask(Path("thread_windows_thousand")),
                                 "warn:Windows its own threads left open, now closed: 1000"));
    }
    const std::vector<std::string> stubborn = server.Ask(Path("thread_window_stubborn"));
    EXPECT_EQ(1u, CountLines(stubborn, "warn:A window its own thread made would not close: 'Palette'"))
        << ::testing::PrintToString(stubborn);
    EXPECT_TRUE(HasLineStartingWith(stubborn, "warn:Threads left running after the plug-in was closed: 1"));
}

}  // namespace
}  // namespace heliodrum_test
