// A server slot's wait for an answer: how it ends on a hung plug-in that the
// caller stops waiting for, and on a crash, which the watch on the server's
// dump folder sees at the dump's first byte.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/servers/dump_files.h"
#include "tests/host/started_server.h"

namespace heliodrum_test {
namespace {

using heliodrum::EAskEnd;

TEST(ServerSlot, PatienceEndsTheWaitOnAHungPlugInWhileTheServerRuns) {
    auto server = StartWithRequest("entry_hangs", L"");
    ASSERT_TRUE(server);
    std::vector<std::string> lines;
    ASSERT_TRUE(WaitForLine(*server, "info:Calling entry point...", lines));

    const ULONGLONG start = GetTickCount64();
    const EAskEnd end = server->Collect(lines, start + kServerWaitMs, start + 300);
    const ULONGLONG waited = GetTickCount64() - start;
    EXPECT_EQ(EAskEnd::kSlow, end);
    EXPECT_LT(waited, 10000u) << "the hung plug-in would have held the wait for the whole timeout";
    EXPECT_GE(waited, 250u) << "the wait ended before its patience ran out";
    EXPECT_TRUE(server->IsRunning());

    // past the deadline, the same wait is a timeout
    EXPECT_EQ(EAskEnd::kTimedOut, server->Collect(lines, GetTickCount64() + 200));
    server->Retire();
    EXPECT_FALSE(server->IsRunning());
}

TEST(ServerSlot, ACrashIsSeenWithItsDumpAndExitCode) {
    CScratchFolder folder;
    const std::wstring serverFolder = folder.Path() + L"\\server-1";
    auto server = StartWithRequest("entry_faults", serverFolder);
    ASSERT_TRUE(server);
    std::vector<std::string> lines;
    EXPECT_EQ(EAskEnd::kCrashed, server->Collect(lines, GetTickCount64() + kServerWaitMs));
    const heliodrum::SServerEnd end = server->WaitForEnd(kServerWaitMs);

    EXPECT_TRUE(end.exited);
    EXPECT_EQ(9u, end.exitCode);
    EXPECT_EQ(1u, heliodrum::ListDumpFiles(serverFolder).size());
    EXPECT_EQ(*heliodrum::ListDumpFiles(serverFolder).begin(), end.dump);
}

TEST(ServerSlot, AProgramThatIsNoServerOfTheArchitectureAskedForIsRefused) {
    heliodrum::SSlotLaunch launch;
    launch.executable = ServerOfThisBuild();
    launch.kind = sizeof(void*) == 8 ? heliodrum::EModuleKind::kX86 : heliodrum::EModuleKind::kX64;
    launch.startSeconds = kServerWaitMs / 1000.0;
    std::string error;
    EXPECT_FALSE(heliodrum::CServerSlot::Start(launch, error));
    EXPECT_NE(std::string::npos, error.find("is not a scan server for")) << error;
}

}  // namespace
}  // namespace heliodrum_test
