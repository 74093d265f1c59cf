// Whether a server is of this build and of the architecture asked for, told
// from its file before it is started: the judgement of every case, this
// build's own server, a copy of it whose stamped build id is another, and a
// scan whose servers are all of another build, which still accounts for
// every module.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/scanner/scan_command.h"
#include "host/servers/server_identity.h"
#include "host/servers/server_slot.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/host/started_server.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::EModuleKind;
using heliodrum::SServerFileIdentity;

// Pointer size gives the build's architecture: 8 bytes is x64, else x86. OtherKind is the
// opposite, used to ask a server for the wrong architecture.
EModuleKind ThisKind() { return sizeof(void*) == 8 ? EModuleKind::kX64 : EModuleKind::kX86; }
EModuleKind OtherKind() { return sizeof(void*) == 8 ? EModuleKind::kX86 : EModuleKind::kX64; }

TEST(ServerIdentity, EveryCaseIsJudgedInWords) {
    // Builds a file identity as ReadServerFileIdentity might report one, so JudgeServerIdentity
    // can be fed each case without a real file.
    auto identity = [](EModuleKind kind, const char* problem, bool hasId, const char* id, const char* serves) {
        SServerFileIdentity made;
        made.kind = kind;
        made.problem = problem;
        made.hasBuildId = hasId;
        made.buildId = id;
        made.serves = serves;
        return made;
    };
    // An empty reason means the server is accepted. An unreadable file is reported first. A file
    // of the wrong machine is refused for that even when its build id matches. With the machine
    // right, a missing or different id, then an empty or different `serves`, each give their own
    // words.
    const struct {
        SServerFileIdentity identity;
        EModuleKind asked;
        const char* reason;  // "" when the server is trusted
    } cases[] = {
        {identity(EModuleKind::kX64, "", true, "0123456789abcdef", "x64"), EModuleKind::kX64, ""},
        {identity(EModuleKind::kX86, "", true, "0123456789abcdef", "x86"), EModuleKind::kX86, ""},
        {identity(EModuleKind::kUnreadable, "cannot open the file (error 2)", false, "", ""), EModuleKind::kX64,
         "the server S.exe cannot be read: cannot open the file (error 2)"},
        {identity(EModuleKind::kX64, "", true, "0123456789abcdef", "x64"), EModuleKind::kX86,
         "it is not a scan server for x86 plug-ins: the server S.exe is an x64 program"},
        {identity(EModuleKind::kNotPe, "not a Windows module (no MZ header)", false, "", ""), EModuleKind::kX86,
         "it is not a scan server for x86 plug-ins: the server S.exe is not a Windows module (no MZ header)"},
        {identity(EModuleKind::kX64, "", false, "", ""), EModuleKind::kX64,
         "the server S.exe is from another build: its file carries no build id (this scanner's is 0123456789abcdef)"},
        {identity(EModuleKind::kX64, "", true, "fedcba9876543210", "x64"), EModuleKind::kX64,
         "the server S.exe is from another build: its build id is fedcba9876543210, this scanner's is "
         "0123456789abcdef"},
        {identity(EModuleKind::kX64, "", true, "0123456789abcdef", ""), EModuleKind::kX64,
         "it is not a scan server for x64 plug-ins: the server S.exe is a program of this build, but no scan server"},
        {identity(EModuleKind::kX86, "", true, "0123456789abcdef", "x64"), EModuleKind::kX86,
         "it is not a scan server for x86 plug-ins: the server S.exe says it scans x64 plug-ins"},
    };
    // Every case is judged under the name "S.exe" against the scanner id "0123456789abcdef", which
    // is why the expected reasons quote both.
    for (const auto& c : cases)
        EXPECT_EQ(c.reason, heliodrum::JudgeServerIdentity("S.exe", c.identity, c.asked, "0123456789abcdef"));
}

TEST(ServerIdentity, ThisBuildsServerCarriesThisBuildsIdAndArchitecture) {
    // Reads the actual server built with these tests. Its stamped id must equal ThisBuildId, be 16
    // characters long, and name the build's architecture as what it serves.
    const SServerFileIdentity identity = heliodrum::ReadServerFileIdentity(ServerOfThisBuild());
    EXPECT_EQ(ThisKind(), identity.kind) << identity.problem;
    ASSERT_TRUE(identity.hasBuildId);
    EXPECT_EQ(heliodrum::ThisBuildId(), identity.buildId);
    EXPECT_EQ(16u, identity.buildId.size()) << identity.buildId;
    EXPECT_EQ(BuildArch(), identity.serves);
    std::string reason;
    EXPECT_TRUE(heliodrum::CheckServerIdentity(ServerOfThisBuild(), ThisKind(), reason)) << reason;
    // The same file asked for the other architecture must be refused with the "not a scan server
    // for" wording.
    EXPECT_FALSE(heliodrum::CheckServerIdentity(ServerOfThisBuild(), OtherKind(), reason));
    EXPECT_NE(std::string::npos, reason.find("is not a scan server for")) << reason;
}

std::vector<char> ReadBytes(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Puts a zero byte after each character, giving the UTF-16LE form in which a version resource
// holds its strings; "ab" becomes 'a', 0, 'b', 0. It holds only for ASCII text.
std::string Utf16Bytes(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

// This build's server with the build id in its version resource rewritten to
// `otherId` (as long as the real one): the executable of another build, to
// the byte otherwise.
std::wstring ServerOfAnotherBuild(const std::wstring& folder, const std::string& otherId) {
    std::vector<char> bytes = ReadBytes(ServerOfThisBuild());
    const std::string stamped = Utf16Bytes(heliodrum::ThisBuildId()), replaced = Utf16Bytes(otherId);
    // Equal lengths let the replacement overwrite the id in place, so no other byte of the
    // executable moves.
    EXPECT_EQ(stamped.size(), replaced.size());
    std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(stamped);
    EXPECT_NE(std::string::npos, at) << "the build id is not in the server's file";
    // The id must occur exactly once, or the rewrite could hit the wrong bytes.
    EXPECT_EQ(std::string::npos, text.find(stamped, at + 1)) << "the build id is in the server's file twice";
    // Callers assert the returned path is not empty, so a missing id fails the test there.
    if (at == std::string::npos) return std::wstring();
    text.replace(at, replaced.size(), replaced);
    // Keeps the server's own file name, so a refusal can come only from the rewritten id.
    const std::wstring path = folder + L"\\ScanServer-" + heliodrum::FromUtf8(BuildArch()) + L".exe";
    std::ofstream(path.c_str(), std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

// An id that differs from this build's in every digit.
std::string AnotherId() {
    std::string other = heliodrum::ThisBuildId();
    // Each '0' becomes '1' and every other character becomes '0', so every position differs while
    // the length stays the same; "0a3" becomes "100".
    for (char& c : other) c = c == '0' ? '1' : '0';
    return other;
}

TEST(ServerIdentity, AServerOfAnotherBuildIsRefusedBeforeItStarts) {
    CScratchFolder folder;
    const std::wstring server = ServerOfAnotherBuild(folder.Path(), AnotherId());
    ASSERT_FALSE(server.empty());
    const std::string expected = "the server " + heliodrum::ToUtf8(server) + " is from another build: its build id is " +
                                 AnotherId() + ", this scanner's is " + heliodrum::ThisBuildId();
    std::string reason;
    // The file check and CServerSlot::Start must refuse with the very same sentence, quoting the
    // rewritten id and this build's id.
    EXPECT_FALSE(heliodrum::CheckServerIdentity(server, ThisKind(), reason));
    EXPECT_EQ(expected, reason);

    heliodrum::SSlotLaunch launch;
    launch.executable = server;
    launch.kind = ThisKind();
    // kServerWaitMs is in milliseconds; the launch wants seconds.
    launch.startSeconds = kServerWaitMs / 1000.0;
    std::string error;
    EXPECT_FALSE(heliodrum::CServerSlot::Start(launch, error));
    EXPECT_EQ(expected, error);
}

TEST(ServerIdentity, AProgramWithoutABuildIdIsRefused) {
    // this test program: the right machine, no version resource
    wchar_t self[MAX_PATH];
    // With a null module the call gives this test program's own path, and `length` trims the
    // buffer to it.
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string reason;
    EXPECT_FALSE(heliodrum::CheckServerIdentity(std::wstring(self, length), ThisKind(), reason));
    EXPECT_NE(std::string::npos, reason.find("is from another build: its file carries no build id")) << reason;
}

TEST(ServerIdentity, AScanWhoseServersAreOfAnotherBuildAccountsForEveryModule) {
    CScratchFolder plugins(L"plugins"), output(L"output"), servers(L"servers");
    // Three plug-in modules, a shell among them, are copied into a fresh folder so the scan sees
    // only these.
    for (const char* name : {"plain_effect", "shell", "entry_faults"}) {
        const std::wstring target = plugins.Path() + L"\\" + heliodrum::FromUtf8(name) + L".dll";
        ASSERT_TRUE(CopyFileW(TestPluginPath(name).c_str(), target.c_str(), FALSE)) << name;
    }
    heliodrum::SScanOptions options;
    options.folders = {plugins.Path()};
    options.listPath = output.Path() + L"\\list.json";
    options.dumpFolder = output.Path() + L"\\dumps";
    // Both architectures get the rewritten server, so no server this scan could pick is of this
    // build.
    options.serverX86 = options.serverX64 = ServerOfAnotherBuild(servers.Path(), AnotherId());
    options.jobs = 2;
    options.timeoutSeconds = 5;
    options.progress = heliodrum::EProgressStyle::kQuiet;
    heliodrum::SScanHooks hooks;
    int serversStarted = 0;
    // Counts "server-started" events; a refused server must never get that far.
    hooks.event = [&](const nlohmann::json& event) { serversStarted += event.value("type", "") == "server-started"; };

    const heliodrum::SScanRun run = heliodrum::RunScan(options, hooks);
    // Although every server is refused, the scan still ends with exit code 0 and one error entry
    // per module. Each entry's reason quotes the other build's id.
    EXPECT_EQ(0, run.exitCode) << "the list is still written";
    EXPECT_EQ(0, serversStarted);
    ASSERT_EQ(3u, run.list.size()) << "one entry per module, none for a shell's sub-plug-ins it could not ask for";
    for (const heliodrum::SPluginEntry& entry : run.list) {
        EXPECT_EQ(heliodrum::EScanStatus::kError, entry.status) << entry.path;
        EXPECT_NE(std::string::npos, entry.reason.find(" is from another build: its build id is " + AnotherId()))
            << entry.reason;
    }
}

}  // namespace
}  // namespace heliodrum_test
