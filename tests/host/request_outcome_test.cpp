// Requests completed after their worker went on, against real servers that
// hang: what each entry names on disk is its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "host/scanner/request_outcome.h"
#include "tests/host/started_server.h"

namespace heliodrum_test {
namespace {

// Two sub-plug-ins of one shell that hang on one worker reach their timeouts
// within a second of each other when the second was asked for soon after the
// first went to the background: both are looked at side by side, into the
// worker's one folder, and neither may take the other's dump.
TEST(RequestOutcome, TwoHangsOfOneModuleLookedAtTogetherKeepADumpEach) {
    CScratchFolder folder(L"hangs");
    heliodrum::SUnfinishedRequest hung[2];
    for (heliodrum::SUnfinishedRequest& request : hung) {
        request.server = StartWithRequest("entry_hangs", folder.Path() + L"\\server-" + std::to_wstring(&request - hung));
        ASSERT_TRUE(request.server);
        ASSERT_TRUE(WaitForLine(*request.server, "info:Calling entry point...", request.lines));
        request.end = heliodrum::EAskEnd::kTimedOut;
        request.started = request.deadline = GetTickCount64();
        request.timeoutSeconds = 1;
        request.hangFolder = folder.Path();
        request.modulePath = TestPluginPath("entry_hangs");
    }

    std::thread other([&] { heliodrum::CompleteRequest(hung[1]); });
    heliodrum::CompleteRequest(hung[0]);
    other.join();

    const std::string first = hung[0].entry.hang.value("dump", "");
    const std::string second = hung[1].entry.hang.value("dump", "");
    EXPECT_FALSE(first.empty()) << hung[0].entry.reason;
    EXPECT_FALSE(second.empty()) << hung[1].entry.reason;
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace heliodrum_test
