// Waiting for an answer together with a handle of the caller's: what the
// scanner's workers do to notice a crash by its dump before the server ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "host/servers/dump_files.h"
#include "tests/host/started_server.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum_test {
namespace {

TEST(AnswerWait, TheCallersHandleEndsTheWaitOnAHungPlugIn) {
    heliodrum::CServerProcess server;
    ASSERT_TRUE(StartWithRequest(server, "entry_hangs", L""));
    std::vector<std::string> lines;
    ASSERT_TRUE(WaitForLine(server, "info:Calling entry point...", lines));

    const CScopedKernelHandle wake(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(wake);
    std::thread setter([&] {
        Sleep(300);
        SetEvent(wake.Get());
    });
    std::vector<std::string> more;
    const ULONGLONG start = GetTickCount64();
    const heliodrum::EAnswerEnd end = server.ReadAnswer(more, kServerWaitMs, wake.Get());
    const ULONGLONG waited = GetTickCount64() - start;
    setter.join();
    server.Terminate();

    EXPECT_EQ(heliodrum::EAnswerEnd::kWoken, end);
    EXPECT_LT(waited, 10000u) << "the hung plug-in would have held the wait for the whole timeout";
    EXPECT_GE(waited, 250u) << "woken before the handle was set";
}

// The watch the workers set on a server's dump folder is signalled while the
// crashing server writes its dump, before its answer pipe breaks.
TEST(AnswerWait, AWatchOnTheDumpFolderSeesACrashingServersDump) {
    CScratchFolder folder;
    const CScopedChangeNotification watch(
        FindFirstChangeNotificationW(folder.Path().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
    ASSERT_TRUE(watch);
    heliodrum::CServerProcess server;
    ASSERT_TRUE(StartWithRequest(server, "entry_faults", folder.Path()));
    std::vector<std::string> lines;
    const heliodrum::EAnswerEnd end = server.ReadAnswer(lines, kServerWaitMs, watch.Get());
    DWORD exitCode = 0;
    ASSERT_TRUE(server.WaitForExit(kServerWaitMs, exitCode));

    EXPECT_EQ(9u, exitCode);
    EXPECT_EQ(1u, heliodrum::ListDumpFiles(folder.Path()).size());
    // a reader held up for longer than the dump takes sees the pipe's end first
    EXPECT_TRUE(end == heliodrum::EAnswerEnd::kWoken || end == heliodrum::EAnswerEnd::kClosed);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watch.Get(), 0)) << "the dump's creation signals the watch";
}

}  // namespace
}  // namespace heliodrum_test
